// SPDX-License-Identifier: MIT
#pragma once
// A headless browser, Chromium or Firefox, driven by
// testing/browser_driver.mjs, and the checkers of the pages it shows
// (html-validate, axe-core).

#include <string>
#include <vector>

namespace webtest {

// One step for the browser, as testing/browser_driver.mjs takes it (the top
// of that file lists every action: "type", "key", "select", "click",
// "wait_load", "goto", "eval", "wait_for", "viewport", "errors", "pages", ...).
struct BrowserStep {
    std::string action;   // "type", "key", "select", "click", "wait_load", "goto", "eval", ...
    std::string selector; // CSS selector (type, select, click); type without one types into the focused element
    std::string value;    // text to type, key to press, option index to select, address to load, or script to evaluate
    bool gesture = false; // eval: the script counts as a gesture of the visitor's
    int timeoutMs = 0;    // wait_for, wait_load, wait_popup: how long to wait; 0: the driver's 10 s
};

struct BrowserPage {
    std::string id; // "p1" is the page the run starts in
    std::string url;
    std::string opener; // id of the page that opened it, or ""
};

struct BrowserResult {
    bool ok = false;
    std::string error;                // the driver's message when !ok
    std::string url;                  // address of the page at the end
    std::string html;                 // document.documentElement.outerHTML at the end
    std::vector<std::string> values;  // results of the steps that give one: a text as it is, anything else as JSON
    std::vector<std::string> errors;  // every page's uncaught script errors ("TypeError: ...")
    std::vector<std::string> console; // every console message, "type: text"
    std::vector<BrowserPage> pages;   // the pages open at the end
    std::string driverErr;            // the browser's and the driver's standard error
};

// What html-validate (testing/validate_html.mjs: its recommended, document
// and a11y rules) finds in the files, one "file:line:column rule: message"
// each; empty when it finds nothing. A run that fails is one entry saying so.
std::vector<std::string> ValidateHtml(const std::vector<std::string>& files);

// axe-core's script, to serve beside the pages it checks.
std::string AxeScriptPath();

// Two "eval" steps that load axe-core into the page from `axeAddress` and
// run all its rules on the whole document; the second gives the violations
// as a JSON list of {"id", "impact", "help", "nodes": [selector, ...]}, "[]"
// when there are none.
std::vector<BrowserStep> AxeSteps(const std::string& axeAddress);

// The engine the test runs in: SITEKIT_BROWSER ("chromium" or "firefox"), which
// CTest sets for each registration of a browser test; Chromium without it.
std::string BrowserEngine();

// Starts the headless browser with a new profile, loads `url`, runs the steps
// in order and closes it.
BrowserResult RunInBrowser(const std::string& url, const std::vector<BrowserStep>& steps,
                           const std::string& engine = BrowserEngine());

} // namespace webtest
