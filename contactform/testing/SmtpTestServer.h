// SPDX-License-Identifier: MIT
#pragma once
// A real mail server on 127.0.0.1 for tests: testing/smtp_server.py
// (aiosmtpd) in a process of its own, with certificates of a CA that openssl
// makes once per test program.

#include "contactform/testing/ServerProcess.h"
#include "testing/Files.h"
#include "testing/Processes.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace smtptest {

// Runs a mail server as a child process and reads back the mails it recorded. The first server
// started also makes the certificates through Certs(), and later ones in the same program share
// them. The constructor returns only after the port file has appeared and been read, so port() is
// usable from then on. The server gets the account defined here and its behaviour from
// ServerOptions, and mails() turns the JSON records in the inbox folder into Received values.
constexpr char User[] = "forms@site.test";
// Holds a space, both kinds of quote and shell characters. SmtpServer passes it as one argument
// straight to exec, so no shell quoting is needed there.
constexpr char Password[] = "pa ss\"w'o$rd?>";
constexpr char Sender[] = "forms@site.test";
constexpr char Recipient[] = "owner@site.test";

// The CA, a certificate of it for localhost and one for another host, and a
// self-signed certificate for localhost that no one trusts.
struct Certificates {
    // Must stay declared before ca, whose initializer calls dir.file(): members are initialized in
    // the order of declaration.
    testkit::TempDir dir{"smtp-certs"};
    std::string ca = dir.file("ca.crt");

    Certificates()
    {
        // With set -e the first failing command ends the script, and its exit code leads to the
        // exception below. leaf takes a file name and a host name: "leaf other mail.other.test"
        // writes other.key and other.crt, valid for mail.other.test only.
        const std::string script = R"(set -e
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out "$1" 2>/dev/null; }
key ca.key
openssl req -x509 -new -key ca.key -out ca.crt -days 2 -subj "/CN=Test mail CA" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
leaf() {
    key "$1.key"
    openssl req -new -key "$1.key" -out "$1.csr" -subj "/CN=$2"
    printf 'subjectAltName=DNS:%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$2" > "$1.ext"
    openssl x509 -req -in "$1.csr" -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 -out "$1.crt" -extfile "$1.ext" 2>/dev/null
}
leaf good localhost
leaf other mail.other.test
key self.key
openssl req -x509 -new -key self.key -out self.crt -days 2 -subj /CN=localhost -addext subjectAltName=DNS:localhost
)";
        const auto run = testkit::runProcess({"sh", "-c", "cd '" + dir.path().string() + "' && " + script});
        if (run.exitCode != 0)
            throw std::runtime_error("openssl could not make the test certificates: " + run.err);
    }
    std::string cert(const std::string& name) const { return dir.file(name + ".crt"); }
    std::string key(const std::string& name) const { return dir.file(name + ".key"); }
};

// The static is built on the first call and destroyed at program exit, so its folder stays
// available to the servers of all tests in between. If the constructor throws, the next call tries
// again.
inline const Certificates& Certs()
{
    static const Certificates certificates;
    return certificates;
}

struct ServerOptions {
    std::string security = "starttls";
    std::string auth = "both";        // mechanisms offered
    // A base name, to which Certs() adds the endings: "self" selects self.crt and self.key.
    std::string certificate = "good"; // good, other, self
    std::string behaviour = "normal";
    double delay = 0; // seconds before each reply (the scripted behaviours)
};

// One mail as the server accepted it.
struct Received {
    std::string from;
    std::vector<std::string> to;
    // Empty when the record holds null.
    std::string auth;
    std::string content;
};

class SmtpServer {
public:
    explicit SmtpServer(const ServerOptions& o)
    {
        std::filesystem::create_directory(dir_ / "inbox");
        std::vector<std::string> args = {"/usr/bin/python3",
                                         SITEKIT_SOURCE_DIR "/testing/smtp_server.py",
                                         "--port-file",
                                         dir_.file("port"),
                                         "--inbox",
                                         dir_.file("inbox"),
                                         "--security",
                                         o.security,
                                         "--cert",
                                         Certs().cert(o.certificate),
                                         "--key",
                                         Certs().key(o.certificate),
                                         "--user",
                                         User,
                                         "--password",
                                         Password,
                                         "--auth",
                                         o.auth,
                                         "--behaviour",
                                         o.behaviour,
                                         "--delay",
                                         std::to_string(o.delay)};
        const std::string log = dir_.file("server.log");
        // The port is not chosen here, so the server counts as ready when its port file exists.
        if (!process_.start(
                args, log, [this] { return testkit::fileExists(dir_ / "port"); }, std::chrono::seconds(20)))
            throw std::runtime_error("the test mail server did not start: " + testkit::readFile(log));
        port_ = std::stoi(testkit::readFile(dir_ / "port"));
    }

    int port() const { return port_; }

    // Reads the records afresh on each call and removes none, so mails returned earlier come back
    // again.
    std::vector<Received> mails() const
    {
        std::vector<Received> mails;
        // Records count from 1, and the first missing number ends the loop: with 1.json, 2.json
        // and 4.json, two mails are returned.
        for (int n = 1; testkit::fileExists(dir_ / "inbox" / (std::to_string(n) + ".json")); ++n) {
            const auto record = nlohmann::json::parse(
                testkit::readFile(dir_ / "inbox" / (std::to_string(n) + ".json")));
            mails.push_back({record["mail_from"], record["rcpt_tos"],
                             record["auth"].is_null() ? "" : record["auth"].get<std::string>(), record["content"]});
        }
        return mails;
    }

private:
    testkit::TempDir dir_{"smtp-server"};
    webtest::ServerProcess process_; // stopped before its folder goes
    int port_ = 0;
};

} // namespace smtptest
