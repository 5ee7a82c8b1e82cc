// SPDX-License-Identifier: MIT
#include "WebHarness.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace webtest {

namespace fs = std::filesystem;

namespace {

// Runs PHP, an HTML validator and a browser driver as child processes and turns their output into
// plain structures for tests. Mails that PHP hands to the trap's sendmail script become inbox
// files; take() parses them here, has a long-lived Python reader interpret them too, and joins
// both results by position. Form fields pass through UrlEncodeForm on their way to php-cgi or to a
// local HTTP server. Fail appends the system's error text whenever errno is nonzero, so take() and
// the PhpServer constructor clear errno before they report a failure of another kind.
[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error("web test harness: " + what + (errno ? std::string(": ") + std::strerror(errno) : ""));
}

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 127 would be as signed char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

const std::string& HarnessDir()
{
    static const std::string dir = WEBTEST_HARNESS_DIR;
    return dir;
}

} // namespace

// ---- mail ----

Mail ParseMail(const std::string& raw)
{
    Mail mail;
    mail.raw = raw;
    size_t pos = 0;
    // Reads header lines up to the first empty one; a line may end in LF or CRLF. "A: 1\r\n
    // b\r\n\r\nhi" gives one header A with the value "1\n b" and the body "hi".
    while (pos < raw.size()) {
        size_t end = raw.find('\n', pos);
        if (end == std::string::npos)
            end = raw.size();
        std::string line = raw.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        pos = end + 1;
        if (line.empty())
            break;
        if ((line[0] == ' ' || line[0] == '\t') && !mail.headers.empty()) {
            mail.headers.back().second += "\n" + line; // a folded header goes on
            continue;
        }
        // A line without a colon becomes a header name with an empty value. Just one space after
        // the colon is dropped, so further ones stay visible to a test.
        auto colon = line.find(':');
        std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
        if (!value.empty() && value[0] == ' ')
            value.erase(0, 1);
        mail.headers.emplace_back(line.substr(0, colon), value);
    }
    // When the last line has no line feed, pos is raw.size() + 1 here, and substr would throw
    // without this check.
    mail.body = pos < raw.size() ? raw.substr(pos) : "";
    return mail;
}

// Names are compared without regard to case and the first match wins. A missing header and an
// empty one both give an empty string; headerCount tells them apart.
std::string Mail::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (Lower(key) == Lower(name))
            return value;
    return {};
}

// Looks in the Python reader's decoded headers, which take() fills in and ParseMail does not.
std::string Mail::decodedHeader(const std::string& name) const
{
    for (const auto& [key, value] : decodedHeaders)
        if (Lower(key) == Lower(name))
            return value;
    return {};
}

// Counts repeated headers too, which header() cannot show because it stops at the first.
size_t Mail::headerCount(const std::string& name) const
{
    return std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return Lower(h.first) == Lower(name); });
}

MailTrap::MailTrap()
{
    // PHP gets sendmail_ as its mail program. The script copies one mail from standard input into
    // a new inbox file, and mktemp's random ending keeps names apart even when two mails share a
    // time.
    inbox_ = dir_.file("inbox");
    sendmail_ = dir_.file("sendmail");
    fs::create_directory(inbox_);
    // The name starts with the time in nanoseconds, so the names sort in the
    // order the mails arrived.
    testkit::writeFile(sendmail_,
                       "#!/bin/sh\n"
                       "f=$(mktemp \""
                           + inbox_
                           + "/$(date +%s%N).XXXXXX\") || exit 75\n"
                             "cat > \"$f\"\n");
    // A newly written file is not executable, and PHP has to run this one.
    fs::permissions(sendmail_, fs::perms::owner_all);
}

MailTrap::~MailTrap()
{
    // No signal is sent: closing the request pipe gives the reader the end of its input, and
    // waitpid then blocks until it has ended.
    if (readerPid_ > 0) {
        ::close(toReader_);
        ::close(fromReader_);
        ::waitpid(readerPid_, nullptr, 0);
    }
}

// One Python process reads every mail of the trap: starting one per mail
// would cost more than the PHP run that sent it.
std::string MailTrap::Read(const std::vector<std::string>& files)
{
    // The reader starts with the first request and serves all later ones of this trap.
    if (readerPid_ < 0) {
        int in[2], out[2];
        // O_CLOEXEC keeps the pipe ends out of other programs started later. A copy of the write
        // end held by one of them would keep the reader from seeing the end of its input. dup2
        // clears the flag on descriptors 0 and 1, so the reader itself keeps those.
        if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC))
            Fail("pipe");
        std::vector<std::string> args = {"python3", HarnessDir() + "/mail_check.py", "--serve"};
        auto cArgs = testkit::execArguments(args);
        readerPid_ = ::fork();
        if (readerPid_ < 0)
            Fail("fork");
        if (readerPid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::execvp(cArgs[0], cArgs.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // With SIGPIPE ignored below, writing to a reader that has ended returns an error and
        // reaches Fail instead of killing the test program. The setting applies to the whole
        // process.
        toReader_ = in[1];
        fromReader_ = out[0];
        ::signal(SIGPIPE, SIG_IGN);
    }
    // dump() without indentation writes no line breaks and escapes those inside strings, so a
    // request is exactly one line.
    const std::string request = nlohmann::json(files).dump() + "\n";
    // A pipe may accept only part of a long request, so the rest is sent in further rounds.
    for (size_t sent = 0; sent < request.size();) {
        ssize_t put = ::write(toReader_, request.data() + sent, request.size() - sent);
        if (put <= 0)
            Fail("cannot write to mail_check.py");
        sent += static_cast<size_t>(put);
    }
    // The reader answers each request with exactly one line.
    std::string answer;
    char buffer[65536];
    // An answer can arrive in several pieces. Looking at the last byte is enough because the next
    // request goes out only after this answer is complete, so nothing follows its line feed.
    while (answer.empty() || answer.back() != '\n') {
        ssize_t got = ::read(fromReader_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            Fail("mail_check.py ended");
        answer.append(buffer, static_cast<size_t>(got));
    }
    return answer;
}

// Empties the inbox and returns its mails in order of arrival. The files are removed last, so when
// parsing or reading throws they are still there for the next call.
std::vector<Mail> MailTrap::take()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(inbox_))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    std::vector<Mail> mails;
    // Returning here spares an empty inbox the start of the Python reader.
    if (names.empty())
        return mails;
    for (const auto& name : names)
        mails.push_back(ParseMail(testkit::readFile(name)));

    // With exceptions turned off, invalid JSON gives a discarded value, which is not an array and
    // so fails the check below, as does a wrong number of readings.
    const auto readings = nlohmann::json::parse(Read(names), nullptr, false);
    if (!readings.is_array() || readings.size() != mails.size()) {
        errno = 0;
        Fail("mail_check.py gave no reading of the mails");
    }
    // The reader got the names in the same sorted order in which the mails were parsed, so reading
    // i belongs to mail i.
    for (size_t i = 0; i < mails.size(); ++i) {
        const auto& reading = readings[i];
        Mail& mail = mails[i];
        mail.problems = reading["problems"].get<std::vector<std::string>>();
        for (const auto& header : reading["headers"])
            mail.decodedHeaders.emplace_back(header[0].get<std::string>(), header[1].get<std::string>());
        mail.mailboxes = reading["mailboxes"].get<std::map<std::string, std::vector<std::string>>>();
        mail.displayNames = reading["names"].get<std::map<std::string, std::vector<std::string>>>();
        mail.text = reading["text"].get<std::string>();
    }
    for (const auto& name : names)
        fs::remove(name);
    return mails;
}

// ---- PHP ----

std::vector<std::string> PhpTestIni(const std::string& sendmailPath)
{
    // Messages come as plain text because html_errors is off, and log_errors=0 keeps PHP from also
    // writing them to its error log.
    return {"error_reporting=E_ALL", "display_errors=1", "display_startup_errors=1",
            "html_errors=0",         "log_errors=0",     "sendmail_path=" + sendmailPath};
}

// Letters, digits and the four marks below stay, a space becomes a plus sign, and other bytes
// become % with two hex digits. In UTF-8 the field "a b" with the value "ü&" gives a+b=%C3%BC%26.
std::string UrlEncodeForm(const FormFields& fields)
{
    std::string body;
    auto encode = [&body](const std::string& text) {
        // The unsigned type matters twice: isalnum must not get a negative value, and a
        // sign-extended byte would print as more than two hex digits.
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                body += static_cast<char>(c);
            } else if (c == ' ') {
                body += '+';
            } else {
                // Room for the percent sign, two digits and the closing null.
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                body += hex;
            }
        }
    };
    for (const auto& [name, value] : fields) {
        // After the first field body holds at least its equals sign, even if name and value are
        // empty, so the separator is missing only before the first.
        if (!body.empty())
            body += '&';
        encode(name);
        body += '=';
        encode(value);
    }
    return body;
}

PhpResponse PostToPhpCgi(const std::string& script, const FormFields& fields, const std::vector<std::string>& ini,
                         const std::string& remoteAddress)
{
    CgiRequest request;
    request.remoteAddress = remoteAddress;
    return PostToPhpCgi(script, fields, ini, request);
}

PhpResponse PostToPhpCgi(const std::string& script, const FormFields& fields, const std::vector<std::string>& ini,
                         const CgiRequest& request)
{
    const std::string body = UrlEncodeForm(fields);
    // The runAs command comes first and receives php-cgi with its options as its own arguments.
    // When it is empty, php-cgi is run directly.
    std::vector<std::string> argv = request.runAs;
    argv.push_back("php-cgi");
    if (request.noIniFiles)
        argv.push_back("-n");
    for (const auto& setting : ini) {
        argv.push_back("-d");
        argv.push_back(setting);
    }
    const std::string name = fs::path(script).filename().string();
    // php-cgi by default refuses a request without REDIRECT_STATUS, as a guard against direct
    // calls. CONTENT_LENGTH has to be the size of the encoded body in bytes, because PHP reads
    // that much from standard input.
    std::vector<std::string> env = {"GATEWAY_INTERFACE=CGI/1.1",
                                    "REQUEST_METHOD=POST",
                                    "REDIRECT_STATUS=200",
                                    "SCRIPT_FILENAME=" + script,
                                    "SCRIPT_NAME=/" + name,
                                    "REQUEST_URI=/" + name,
                                    "SERVER_PROTOCOL=HTTP/1.1",
                                    "SERVER_NAME=127.0.0.1",
                                    "SERVER_PORT=80",
                                    "REMOTE_ADDR=" + request.remoteAddress,
                                    "CONTENT_TYPE=application/x-www-form-urlencoded",
                                    "CONTENT_LENGTH=" + std::to_string(body.size())};
    env.insert(env.end(), request.headers.begin(), request.headers.end());
    auto run = testkit::runProcess(argv, body, env);
    PhpResponse response;
    response.exitCode = run.exitCode;
    response.err = run.err;
    // The first blank line divides headers from body, looked for with CRLF and then with bare LF;
    // skip is the length of the separator. For "A: b\r\n\r\nhi" split is 4 and the body starts at
    // 8. Without a blank line all output counts as body.
    size_t split = run.out.find("\r\n\r\n");
    size_t skip = 4;
    if (split == std::string::npos) {
        split = run.out.find("\n\n");
        skip = 2;
    }
    if (split == std::string::npos) {
        response.body = run.out;
    } else {
        response.headers = run.out.substr(0, split);
        response.body = run.out.substr(split + skip);
    }
    return response;
}

bool DkimVerifies(const std::string& rawMail, const std::string& publicKey)
{
    testkit::TempDir dir("dkim-verify");
    testkit::writeFile(dir.file("key"), publicKey);
    testkit::writeFile(dir.file("mail"), rawMail);
    const auto run = testkit::runProcess(
        {"/usr/bin/python3", HarnessDir() + "/dkim_verify.py", dir.file("key"), dir.file("mail")});
    // Only the two expected words count as a result. Anything else, such as a missing Python
    // module, throws rather than passing for a bad signature.
    if (run.out != "pass\n" && run.out != "fail\n")
        Fail("dkim_verify.py: " + run.out + run.err);
    return run.out == "pass\n";
}

bool PhpLint(const std::string& script, std::string* output)
{
    // With -n PHP reads no php.ini, so the host's settings do not affect the check.
    auto run = testkit::runProcess({"php", "-n", "-l", script});
    if (output)
        *output = run.out + run.err;
    return run.exitCode == 0;
}

// Binding to port 0 makes the kernel choose a port, which getsockname then reads. The socket is
// closed again before the return, so nothing reserves the port and a caller must be ready to find
// it taken.
int FreePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        Fail("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        Fail("cannot find a free port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

namespace {

// Tells whether something listens on the port by opening a connection and closing it without
// sending data.
bool Accepts(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

} // namespace

HttpResponse HttpPost(int port, const std::string& path, const FormFields& fields, const std::string& cookie)
{
    const std::string body = UrlEncodeForm(fields);
    // HTTP/1.0 with Connection: close lets the end of the connection mark the end of the answer,
    // so the reading loop needs neither Content-Length nor chunk handling.
    const std::string request = "POST " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port)
        + (cookie.empty() ? "" : "\r\nCookie: " + cookie)
        + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // The 60 seconds apply to each recv, not to the whole answer. When they run out recv returns
    // -1, and the loop below throws.
    timeval limit{60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        Fail("cannot connect to 127.0.0.1:" + std::to_string(port));
    }
    for (size_t sent = 0; sent < request.size();) {
        // MSG_NOSIGNAL turns a connection closed by the server into an error return instead of a
        // SIGPIPE.
        ssize_t put = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) {
            ::close(fd);
            Fail("cannot send the request");
        }
        sent += static_cast<size_t>(put);
    }
    std::string answer;
    char buffer[65536];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) != 0;) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            Fail("no complete answer from 127.0.0.1:" + std::to_string(port));
        }
        answer.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);

    HttpResponse response;
    // Without a blank line split is npos: the whole answer then goes into headers and the body
    // stays empty.
    const size_t split = answer.find("\r\n\r\n");
    response.headers = answer.substr(0, split);
    response.body = split == std::string::npos ? "" : answer.substr(split + 4);
    // For "HTTP/1.1 404 Not Found" the first space is at 8, and atoi reads 404 from position 9,
    // stopping at the next space.
    if (answer.starts_with("HTTP/"))
        response.status = std::atoi(answer.c_str() + answer.find(' ') + 1);
    return response;
}

PhpServer::PhpServer(const std::string& docroot, const std::vector<std::string>& ini)
{
    logPath_ = logDir_.file("php-server.log");
    // Another process may take the free port before PHP binds it: try again
    // with a new one.
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
        const int port = FreePort();
        std::vector<std::string> args = {"php"};
        for (const auto& setting : ini) {
            args.push_back("-d");
            args.push_back(setting);
        }
        args.insert(args.end(), {"-S", "127.0.0.1:" + std::to_string(port), "-t", docroot});
        auto cArgs = testkit::execArguments(args);
        // O_TRUNC empties the log at each attempt, so the error thrown at the end quotes the last
        // attempt alone.
        int log = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (log < 0)
            Fail("cannot create " + logPath_);
        pid_t pid = ::fork();
        if (pid < 0)
            Fail("fork");
        if (pid == 0) {
            int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, 0);
            ::dup2(log, 1);
            ::dup2(log, 2);
            ::execvp(cArgs[0], cArgs.data());
            ::_exit(127);
        }
        ::close(log);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            int status;
            // The child's end is checked before the port, since a connection might also be
            // answered by another process that took the port.
            if (::waitpid(pid, &status, WNOHANG) == pid)
                break; // it ended: the port was taken, or PHP failed
            if (Accepts(port)) {
                // Set only once the server accepts connections, which ends the outer loop and
                // tells the destructor that there is a process to stop.
                pid_ = pid;
                port_ = port;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid_ < 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    if (pid_ < 0) {
        errno = 0;
        Fail("php -S did not start: " + log());
    }
}

PhpServer::~PhpServer()
{
    // Members are destroyed after this body, so waiting here means PHP has ended before its log
    // folder is removed.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

// Puts the slash in itself, so pass "form.php"; HttpPost, in contrast, needs a path that begins
// with a slash.
std::string PhpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

std::string PhpServer::log() const
{
    return testkit::fileExists(logPath_) ? testkit::readFile(logPath_) : std::string();
}

// ---- Browser ----

std::vector<std::string> ValidateHtml(const std::vector<std::string>& files)
{
    std::vector<std::string> argv = {WEBTEST_NODE, WEBTEST_VALIDATE_HTML};
    argv.insert(argv.end(), files.begin(), files.end());
    const auto run = testkit::runProcess(argv, {}, {}, std::chrono::seconds(120));
    const auto answer = nlohmann::json::parse(run.out, nullptr, false);
    // A failed run is returned as a problem of its own, so that it cannot look like the empty list
    // that means valid pages.
    if (run.exitCode != 0 || !answer.is_array())
        return {"html-validate failed (exit " + std::to_string(run.exitCode) + "): " + run.err + run.out};
    std::vector<std::string> problems;
    // Each entry reads like "a.html:3:7 rule: message", with empty text or 0 for a field the
    // validator left out.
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

// Both steps must run in this order on the same page: the first resolves when the axe script has
// loaded, the second runs it and returns the violations as JSON text. Dumping the address as JSON
// makes it a quoted and escaped JavaScript string.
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
    // A variable that is set but empty counts as unset.
    const char* engine = std::getenv("SITEKIT_BROWSER");
    return engine && *engine ? engine : "chromium";
}

BrowserResult RunInBrowser(const std::string& url, const std::vector<BrowserStep>& steps, const std::string& engine)
{
    // The steps go to the driver as a JSON array on standard input, and one JSON object comes back
    // on standard output. Gesture and timeout are left out unless set.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& step : steps) {
        nlohmann::json item = {{"action", step.action}, {"selector", step.selector}, {"value", step.value}};
        if (step.gesture)
            item["gesture"] = true;
        if (step.timeoutMs > 0)
            item["timeout"] = step.timeoutMs;
        list.push_back(item);
    }
    auto run = testkit::runProcess({WEBTEST_NODE, WEBTEST_BROWSER_DRIVER, "--engine", engine, "--url", url},
                                   list.dump(), {}, std::chrono::seconds(300));
    BrowserResult result;
    result.driverErr = run.err;
    nlohmann::json answer = nlohmann::json::parse(run.out, nullptr, false);
    // A failing driver is reported through result.error rather than an exception; driverErr is
    // already filled in by then, so it is available either way.
    if (run.exitCode != 0 || answer.is_discarded() || !answer.is_object()) {
        result.error = "driver failed (exit " + std::to_string(run.exitCode) + "): " + run.out;
        return result;
    }
    result.ok = answer.value("ok", false);
    result.error = answer.value("error", "");
    result.url = answer.value("url", "");
    result.html = answer.value("html", "");
    // Strings are taken without JSON quotes and other values as JSON text: "a" gives a, while 3
    // gives 3 and null gives null.
    for (const auto& value : answer.value("values", nlohmann::json::array()))
        result.values.push_back(value.is_string() ? value.get<std::string>() : value.dump());
    for (const auto& error : answer.value("errors", nlohmann::json::array()))
        result.errors.push_back(error.get<std::string>());
    for (const auto& message : answer.value("console", nlohmann::json::array()))
        result.console.push_back(message.value("type", "") + ": " + message.value("text", ""));
    // A page whose opener is not a string, such as null, gets an empty one.
    for (const auto& page : answer.value("pages", nlohmann::json::array()))
        result.pages.push_back({page.value("id", ""), page.value("url", ""),
                                page["opener"].is_string() ? page["opener"].get<std::string>() : ""});
    return result;
}

} // namespace webtest
