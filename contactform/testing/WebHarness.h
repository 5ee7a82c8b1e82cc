// SPDX-License-Identifier: MIT
#pragma once
// Test harness for generated web code, run by the real tools: PHP (php-cgi
// for one request, `php -S` on 127.0.0.1 for a browser), a sendmail stand-in
// that keeps each mail in a folder, and a headless browser, Chromium or
// Firefox, driven by testing/browser_driver.mjs.
//
// Every piece works in its own temporary folder and on a free port, so tests
// may run in parallel. A tool that is missing is a failure: the install
// script provides them all.

#include "testing/Files.h"
#include "testing/Processes.h"

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace webtest {

// One mail as the sendmail stand-in received it, and as a strict mail
// program reads it (Python's email package with its strict policy).
struct Mail {
    std::string raw;
    std::vector<std::pair<std::string, std::string>> headers; // in order, names as sent
    std::string body;

    // What makes the mail not well-formed: defects, 8-bit bytes in the
    // header block, lines over 998 octets, line ends other than CR LF.
    std::vector<std::string> problems;
    std::vector<std::pair<std::string, std::string>> decodedHeaders; // RFC 2047 words decoded
    std::map<std::string, std::vector<std::string>> mailboxes;       // addresses of each address header
    std::map<std::string, std::vector<std::string>> displayNames;    // their display names
    std::string text;                                                // the body, transfer encoding undone

    // Value of the first header of that name (any letter case), or "".
    std::string header(const std::string& name) const;
    std::string decodedHeader(const std::string& name) const;
    size_t headerCount(const std::string& name) const;
};

// Splits header lines from body at the first empty line (LF or CR LF ends).
Mail ParseMail(const std::string& raw);

// A folder that receives the mails; sendmailPath() is a program to give PHP as
// sendmail_path.
class MailTrap {
public:
    MailTrap();
    ~MailTrap();
    MailTrap(const MailTrap&) = delete;
    MailTrap& operator=(const MailTrap&) = delete;
    std::string sendmailPath() const { return sendmail_; }
    // The mails received since the last call, oldest first, each read by the
    // strict mail reader; they are removed.
    std::vector<Mail> take();

private:
    testkit::TempDir dir_;
    std::string sendmail_;
    std::string inbox_;
    // The mail reader, started at the first mail and kept for the next ones.
    int readerPid_ = -1;
    int toReader_ = -1;
    int fromReader_ = -1;
    std::string Read(const std::vector<std::string>& files);
};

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

// Whether an independent verifier (python3-dkim, through dkim_verify.py)
// finds the mail's DKIM signature good, with the public key (the p= value of
// the TXT record, base64) standing in for every DNS answer.
bool DkimVerifies(const std::string& rawMail, const std::string& publicKey);

// `php -l`: true when the file is valid PHP; `output` gets PHP's message.
bool PhpLint(const std::string& script, std::string* output = nullptr);

// `php -S 127.0.0.1:<free port>` serving `docroot`, stopped by the destructor.
class PhpServer {
public:
    PhpServer(const std::string& docroot, const std::vector<std::string>& ini);
    ~PhpServer();
    PhpServer(const PhpServer&) = delete;
    PhpServer& operator=(const PhpServer&) = delete;

    int port() const { return port_; }
    // http://127.0.0.1:<port>/<path>
    std::string url(const std::string& path) const;
    // What the server has written to its log (requests, PHP messages).
    std::string log() const;

private:
    testkit::TempDir logDir_;
    std::string logPath_;
    int pid_ = -1;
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

// A free TCP port on 127.0.0.1 at the time of the call.
int FreePort();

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
