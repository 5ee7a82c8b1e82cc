// SPDX-License-Identifier: MIT
#pragma once
// PHP run by the real tools: php-cgi for one request, `php -S` on
// 127.0.0.1 for a browser or for HTTP requests, `php -l`.

#include "ServerProcess.h"

#include "testing/Files.h"

#include <string>
#include <utility>
#include <vector>

namespace webtest {

// The PHP settings for a test run: every error shown in the page, mails to
// the given sendmail program.
std::vector<std::string> PhpTestIni(const std::string& sendmailPath);

// application/x-www-form-urlencoded body, fields in order.
using FormFields = std::vector<std::pair<std::string, std::string>>;
std::string UrlEncodeForm(const FormFields& fields);

struct PhpResponse {
    std::string headers; // the CGI header block
    std::string body;
    std::string err; // what PHP wrote to standard error
    int exitCode = -1;
};

// One POST request to `script`, run by php-cgi with the ini settings given
// ("name=value"), from the visitor at `remoteAddress`.
PhpResponse PostToPhpCgi(const std::string& script, const FormFields& fields, const std::vector<std::string>& ini,
                         const std::string& remoteAddress = "127.0.0.1");

// The same request with more to it.
struct CgiRequest {
    std::string remoteAddress = "127.0.0.1";
    std::vector<std::string> headers; // CGI variables of request headers: "HTTP_X_FORWARDED_FOR=..."
    std::vector<std::string> runAs;   // a command that runs php-cgi as another user, e.g. setpriv ...
    bool noIniFiles = false;          // php-cgi -n: none of the host's extensions (no intl, no mbstring)
};
PhpResponse PostToPhpCgi(const std::string& script, const FormFields& fields, const std::vector<std::string>& ini,
                         const CgiRequest& request);

// `php -l`: true when the file is valid PHP; `output` gets PHP's message.
bool PhpLint(const std::string& script, std::string* output = nullptr);

// `php -S 127.0.0.1:<free port>` serving `docroot`, stopped by the destructor.
class PhpServer {
public:
    PhpServer(const std::string& docroot, const std::vector<std::string>& ini);

    int port() const { return port_; }
    // http://127.0.0.1:<port>/<path>
    std::string url(const std::string& path) const;
    // What the server has written to its log (requests, PHP messages).
    std::string log() const;

private:
    testkit::TempDir logDir_;
    std::string logPath_;
    ServerProcess process_; // stopped before its log's folder goes
    int port_ = 0;
};

struct HttpResponse {
    int status = 0;
    std::string headers; // status line and header lines
    std::string body;
};

// One HTTP/1.0 POST of the form fields to http://127.0.0.1:<port><path>,
// with the cookie (name=value) when one is given.
HttpResponse HttpPost(int port, const std::string& path, const FormFields& fields, const std::string& cookie = {});

} // namespace webtest
