// SPDX-License-Identifier: MIT
#include "Browser.h"

#include "testing/Processes.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace webtest {

// Runs Node scripts as child processes and turns the JSON they print into C++ values. ValidateHtml
// passes file names as arguments and flattens the findings into lines of text; RunInBrowser sends
// its steps as a JSON array on standard input and unpacks one object into a BrowserResult.
// AxeSteps builds steps meant for RunInBrowser. Both runners check the exit code and the shape of
// the JSON before they read a field, and report a failed run in their return value.
std::vector<std::string> ValidateHtml(const std::vector<std::string>& files)
{
    std::vector<std::string> argv = {WEBTEST_NODE, WEBTEST_VALIDATE_HTML};
    argv.insert(argv.end(), files.begin(), files.end());
    const auto run = testkit::runProcess(argv, {}, {}, std::chrono::seconds(120));
    // With exceptions turned off, text that is not JSON gives a discarded value, which is_array()
    // rejects too.
    const auto answer = nlohmann::json::parse(run.out, nullptr, false);
    if (run.exitCode != 0 || !answer.is_array())
        return {"html-validate failed (exit " + std::to_string(run.exitCode) + "): " + run.err + run.out};
    std::vector<std::string> problems;
    // A missing field falls back to its default: a finding with only file "a.html", rule "x" and
    // message "m" reads "a.html:0:0 x: m".
    for (const auto& problem : answer)
        problems.push_back(problem.value("file", "") + ":" + std::to_string(problem.value("line", 0)) + ":"
                           + std::to_string(problem.value("column", 0)) + " " + problem.value("rule", "") + ": "
                           + problem.value("message", ""));
    return problems;
}

std::string AxeScriptPath()
{
    return WEBTEST_AXE_SCRIPT;
}

// The order counts: the second step uses the axe global that the first one's script defines.
// dump() makes the address a quoted and escaped JavaScript string.
std::vector<BrowserStep> AxeSteps(const std::string& axeAddress)
{
    // Loaded by a script element rather than sent with the steps: the
    // driver then reads a few hundred bytes of steps, not the library each time.
    return {
        {"eval", "",
         "new Promise((loaded, failed) => { const s = document.createElement('script'); s.src = "
             + nlohmann::json(axeAddress).dump()
             + "; s.onload = () => loaded(typeof axe); s.onerror = () => failed(new Error('axe did not load'));"
               " document.head.appendChild(s); })"},
        {"eval", "",
         "axe.run(document).then(r => JSON.stringify(r.violations.map(v => ({id: v.id, impact: v.impact, help: "
         "v.help, nodes: v.nodes.map(n => n.target.join(' '))}))))"},
    };
}

std::string BrowserEngine()
{
    const char* engine = std::getenv("SITEKIT_BROWSER");
    // A variable that is set but empty counts as unset.
    return engine && *engine ? engine : "chromium";
}

BrowserResult RunInBrowser(const std::string& url, const std::vector<BrowserStep>& steps, const std::string& engine)
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto& step : steps) {
        nlohmann::json item = {{"action", step.action}, {"selector", step.selector}, {"value", step.value}};
        if (step.gesture)
            item["gesture"] = true;
        // Sent only when positive, so 0 leaves the wait to the driver's default.
        if (step.timeoutMs > 0)
            item["timeout"] = step.timeoutMs;
        list.push_back(item);
    }
    auto run = testkit::runProcess({WEBTEST_NODE, WEBTEST_BROWSER_DRIVER, "--engine", engine, "--url", url},
                                   list.dump(), {}, std::chrono::seconds(300));
    BrowserResult result;
    // Filled before the checks, so that a failed run carries the standard error as well.
    result.driverErr = run.err;
    nlohmann::json answer = nlohmann::json::parse(run.out, nullptr, false);
    if (run.exitCode != 0 || answer.is_discarded() || !answer.is_object()) {
        result.error = "driver failed (exit " + std::to_string(run.exitCode) + "): " + run.out;
        return result;
    }
    result.ok = answer.value("ok", false);
    result.error = answer.value("error", "");
    result.url = answer.value("url", "");
    result.html = answer.value("html", "");
    // Strings are copied without quotes, the rest is written as JSON: the number 3 becomes "3",
    // null becomes "null".
    for (const auto& value : answer.value("values", nlohmann::json::array()))
        result.values.push_back(value.is_string() ? value.get<std::string>() : value.dump());
    for (const auto& error : answer.value("errors", nlohmann::json::array()))
        result.errors.push_back(error.get<std::string>());
    for (const auto& message : answer.value("console", nlohmann::json::array()))
        result.console.push_back(message.value("type", "") + ": " + message.value("text", ""));
    for (const auto& page : answer.value("pages", nlohmann::json::array()))
        result.pages.push_back({page.value("id", ""), page.value("url", ""),
                                page["opener"].is_string() ? page["opener"].get<std::string>() : ""});
    return result;
}

} // namespace webtest
