// SPDX-License-Identifier: MIT
#include "PhpRunner.h"

#include "Fail.h"
#include "LocalPorts.h"

#include "testing/Processes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace webtest {

namespace fs = std::filesystem;

// Runs PHP scripts for tests in two ways and posts forms to them. PostToPhpCgi starts one php-cgi
// process per request, with the request in environment variables and the form on standard input;
// PhpServer starts php -S on a loopback port, which HttpPost can reach over a plain socket. Both
// ways of posting encode the form with UrlEncodeForm and split the answer at the first empty line.
// Settings such as those from PhpTestIni go to PHP as -d options.
std::vector<std::string> PhpTestIni(const std::string& sendmailPath)
{
    return {"error_reporting=E_ALL", "display_errors=1", "display_startup_errors=1",
            "html_errors=0",         "log_errors=0",     "sendmail_path=" + sendmailPath};
}

// Works byte by byte, so a UTF-8 character becomes several escapes: the name "a b" with the value
// "é" gives "a+b=%C3%A9".
std::string UrlEncodeForm(const FormFields& fields)
{
    std::string body;
    auto encode = [&body](const std::string& text) {
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                body += static_cast<char>(c);
            } else if (c == ' ') {
                body += '+';
            } else {
                // Room for the percent sign, two hex digits and the closing zero; c is unsigned,
                // so it never needs a third digit.
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                body += hex;
            }
        }
    };
    for (const auto& [name, value] : fields) {
        // Empty only before the first field, because each field adds at least its "=".
        if (!body.empty())
            body += '&';
        encode(name);
        body += '=';
        encode(value);
    }
    return body;
}

// Sets the client address and leaves the rest of the CgiRequest at its defaults.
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
    // When runAs is not empty, it is the command that gets run, and php-cgi with its options
    // follows as its arguments.
    std::vector<std::string> argv = request.runAs;
    argv.push_back("php-cgi");
    // Skips php.ini, while the -d settings below still apply.
    if (request.noIniFiles)
        argv.push_back("-n");
    for (const auto& setting : ini) {
        argv.push_back("-d");
        argv.push_back(setting);
    }
    const std::string name = fs::path(script).filename().string();
    // php-cgi takes the script from SCRIPT_FILENAME and reads CONTENT_LENGTH bytes of form from
    // standard input. Without REDIRECT_STATUS it refuses to run under its default
    // cgi.force_redirect setting.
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
    // These go in unchanged, so each must already have the form NAME=value.
    env.insert(env.end(), request.headers.begin(), request.headers.end());
    auto run = testkit::runProcess(argv, body, env);
    PhpResponse response;
    response.exitCode = run.exitCode;
    response.err = run.err;
    size_t split = run.out.find("\r\n\r\n");
    size_t skip = 4;
    // Falls back to bare line feeds, where the separator is two bytes long instead of four. If
    // neither is found, the whole output counts as body and headers stays empty.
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

// output may be null when only the verdict matters; otherwise it gets both streams, standard
// output first.
bool PhpLint(const std::string& script, std::string* output)
{
    auto run = testkit::runProcess({"php", "-n", "-l", script});
    if (output)
        *output = run.out + run.err;
    return run.exitCode == 0;
}

HttpResponse HttpPost(int port, const std::string& path, const FormFields& fields, const std::string& cookie)
{
    const std::string body = UrlEncodeForm(fields);
    // HTTP/1.0 with "Connection: close" lets the end of the connection mark the end of the answer,
    // so the code below needs neither Content-Length nor chunk handling.
    const std::string request = "POST " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port)
        + (cookie.empty() ? "" : "\r\nCookie: " + cookie)
        + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Limits each single recv to 60 seconds, not the whole answer. A timeout makes recv return -1,
    // which ends in the Fail below.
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
    // A result of 0 means that the server closed the connection, the normal end of the answer.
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
    const size_t split = answer.find("\r\n\r\n");
    // Without an empty line split is npos, and the whole answer lands in headers; PostToPhpCgi
    // puts it in body in that case.
    response.headers = answer.substr(0, split);
    response.body = split == std::string::npos ? "" : answer.substr(split + 4);
    // In "HTTP/1.0 200 OK" the first space is at index 8, so atoi starts at 9 and stops after 200.
    if (answer.starts_with("HTTP/"))
        response.status = std::atoi(answer.c_str() + answer.find(' ') + 1);
    return response;
}

PhpServer::PhpServer(const std::string& docroot, const std::vector<std::string>& ini)
{
    logPath_ = logDir_.file("php-server.log");
    // Another process may take the free port before PHP binds it: try again
    // with a new one.
    for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
        const int port = FreePort();
        std::vector<std::string> args = {"php"};
        for (const auto& setting : ini) {
            args.push_back("-d");
            args.push_back(setting);
        }
        args.insert(args.end(), {"-S", "127.0.0.1:" + std::to_string(port), "-t", docroot});
        // port_ is set only when start() reports success, which also ends the loop. After five
        // failed attempts it is still 0, and the constructor throws with the server's log.
        if (process_.start(
                args, logPath_, [port] { return Accepts(port); }, std::chrono::seconds(15), SIGTERM))
            port_ = port;
    }
    if (port_ == 0) {
        errno = 0;
        Fail("php -S did not start: " + log());
    }
}

// The slash is added here, so path comes without one: "a.php" on port 8080 ends in ":8080/a.php".
std::string PhpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

std::string PhpServer::log() const
{
    // The constructor also calls this after a failed start, when there may be no log file to read.
    return testkit::fileExists(logPath_) ? testkit::readFile(logPath_) : std::string();
}

} // namespace webtest
