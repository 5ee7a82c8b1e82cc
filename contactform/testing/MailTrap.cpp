// SPDX-License-Identifier: MIT
#include "MailTrap.h"

#include "Fail.h"

#include "testing/Processes.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace webtest {

namespace fs = std::filesystem;

namespace {

// Catches mails in a folder and reads each one twice: ParseMail splits the raw text, and a Python
// process decodes it. The constructor writes a shell script that stores its standard input as one
// file in the inbox; take() parses these files in name order, passes their names to Read, merges
// the answers by position and deletes the files. Read starts the Python process on first use and
// keeps its pipes in the object until the destructor. DkimVerifies stands apart and runs its own
// script on each call.
std::string Lower(std::string text)
{
    // The parameter is unsigned because tolower is undefined for the negative values a plain char
    // can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

const std::string& HarnessDir()
{
    static const std::string dir = WEBTEST_HARNESS_DIR;
    return dir;
}

} // namespace

// Walks line by line up to the first empty line. "A: 1\r\n b\r\n\r\nHi" gives one header, A with
// the value "1\n b", and the body "Hi".
Mail ParseMail(const std::string& raw)
{
    Mail mail;
    mail.raw = raw;
    size_t pos = 0;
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
        // The line keeps its leading blank. One that comes before any header has nothing to
        // continue and is stored as a header itself.
        if ((line[0] == ' ' || line[0] == '\t') && !mail.headers.empty()) {
            mail.headers.back().second += "\n" + line; // a folded header goes on
            continue;
        }
        // A line without a colon becomes a header named by the whole line, with an empty value,
        // since substr(0, npos) takes everything.
        auto colon = line.find(':');
        std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
        if (!value.empty() && value[0] == ' ')
            value.erase(0, 1);
        mail.headers.emplace_back(line.substr(0, colon), value);
    }
    // After a last line without a line feed pos is size() + 1, where substr would throw; the test
    // gives an empty body instead.
    mail.body = pos < raw.size() ? raw.substr(pos) : "";
    return mail;
}

std::string Mail::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (Lower(key) == Lower(name))
            return value;
    return {};
}

// Searches what the Python process decoded, so it finds nothing in a Mail that comes straight from
// ParseMail.
std::string Mail::decodedHeader(const std::string& name) const
{
    for (const auto& [key, value] : decodedHeaders)
        if (Lower(key) == Lower(name))
            return value;
    return {};
}

// Shows repeated headers, which header() hides by returning the first.
size_t Mail::headerCount(const std::string& name) const
{
    return std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return Lower(h.first) == Lower(name); });
}

MailTrap::MailTrap()
{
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
    fs::permissions(sendmail_, fs::perms::owner_all);
}

MailTrap::~MailTrap()
{
    // Still -1 when no mail was ever read. The pipes are closed before waitpid, which has no time
    // limit, so that the reader sees the end of its input.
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
    if (readerPid_ < 0) {
        int in[2], out[2];
        // Close-on-exec keeps these ends out of other programs the test starts; a stray copy of
        // the write end would hide the end of input from the reader. The copies made by dup2 do
        // not inherit the flag.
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
        toReader_ = in[1];
        fromReader_ = out[0];
        ::signal(SIGPIPE, SIG_IGN);
    }
    // dump() escapes line breaks inside strings, so the one added here is the only one and marks
    // the end of the request.
    const std::string request = nlohmann::json(files).dump() + "\n";
    for (size_t sent = 0; sent < request.size();) {
        // A write may take only part of the request. With SIGPIPE ignored, a reader that has died
        // makes it return -1 instead of killing the test.
        ssize_t put = ::write(toReader_, request.data() + sent, request.size() - sent);
        if (put <= 0)
            Fail("cannot write to mail_check.py");
        sent += static_cast<size_t>(put);
    }
    // The reader answers each request with exactly one line.
    std::string answer;
    char buffer[65536];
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

std::vector<Mail> MailTrap::take()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(inbox_))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    std::vector<Mail> mails;
    if (names.empty())
        return mails;
    for (const auto& name : names)
        mails.push_back(ParseMail(testkit::readFile(name)));

    const auto readings = nlohmann::json::parse(Read(names), nullptr, false);
    // Readings are matched to mails by index, so the counts must agree.
    if (!readings.is_array() || readings.size() != mails.size()) {
        // No system call failed here; a leftover errno would add a false reason to the message.
        errno = 0;
        Fail("mail_check.py gave no reading of the mails");
    }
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
    // Done last, so when a reading fails and throws, the mails stay in the inbox for the next
    // call.
    for (const auto& name : names)
        fs::remove(name);
    return mails;
}

bool DkimVerifies(const std::string& rawMail, const std::string& publicKey)
{
    testkit::TempDir dir("dkim-verify");
    testkit::writeFile(dir.file("key"), publicKey);
    testkit::writeFile(dir.file("mail"), rawMail);
    const auto run = testkit::runProcess(
        {"/usr/bin/python3", HarnessDir() + "/dkim_verify.py", dir.file("key"), dir.file("mail")});
    // Only these two exact outputs are verdicts. Anything else throws, so a verifier that breaks
    // is not taken for a bad signature.
    if (run.out != "pass\n" && run.out != "fail\n")
        Fail("dkim_verify.py: " + run.out + run.err);
    return run.out == "pass\n";
}
} // namespace webtest
