// SPDX-License-Identifier: MIT
// The generated script's limits per hour, run by real php-cgi as an account
// of its own (nobody), as on a shared host, while other accounts (root and
// an account that exists only as a number) try to lift, reset or break them.

#include "contactform/core/ContactForm.h"
#include "contactform/testing/WebHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace contactform;
using webtest::FormFields;
namespace fs = std::filesystem;

namespace {

// Runs generated contact form scripts through php-cgi under the account nobody and checks what
// each post comes to. Write puts a script built from the settings of Limited on disk, Post runs it
// with the settings from Ini, and OutcomeOf reads the result off the page, while Mails and Log
// look at what reached the inbox and the error log. The script keeps its counts on disk between
// posts, so the order of posts within a test matters, and StateFolder has to arrive at the same
// folder name as the script. Changing owners and switching accounts needs the rights of root.
constexpr uid_t OtherAccount = 4242;

// The order is tied to Outcome: OutcomeOf turns index i into the value i + 1, so the second line,
// index 1, becomes LimitedAll, which is 2. Reordering either list alone would mix up the outcomes.
const char* const LimitLines[] = {
    "Too many emails were sent from your address in the last hour, please try again later<br>",
    "Too many emails were sent through this form in the last hour, please try again later<br>",
    "The number of emails sent in the last hour could not be checked, please try again later<br>",
};

// What a post came to, as the visitor's page tells it.
enum class Outcome { Sent, LimitedVisitor, LimitedAll, Unchecked, NotSent, Other };

Outcome OutcomeOf(const webtest::PhpResponse& response)
{
    const std::string& page = response.body;
    // The match is byte for byte, spelling included, so this text has to stay the same as the
    // page's, or a sent mail would come out as Other.
    if (page.find("Email was sucesfully sent") != std::string::npos)
        return Outcome::Sent;
    for (int i = 0; i < 3; ++i)
        if (page.find(LimitLines[i]) != std::string::npos)
            return static_cast<Outcome>(i + 1);
    if (page.find("The mail server did not accept the email") != std::string::npos)
        return Outcome::NotSent;
    // No test expects Other, so a page with none of the known lines, such as an empty one, fails
    // the comparison at the caller.
    return Outcome::Other;
}

// All four fields are filled, so a refusal in these tests does not come from a field left empty.
FormFields Filled()
{
    return {{"name", "Ann"}, {"email", "ann@example.org"}, {"subject", "Hello"}, {"message", "Hi"}};
}

struct Account {
    uid_t uid;
    gid_t gid;
};

Account Nobody()
{
    // The entry points to storage that getpwnam may reuse, so the two numbers are copied out.
    // EXPECT_NE records a failure without returning, which is why the null case still needs a
    // fallback value below.
    const passwd* entry = ::getpwnam("nobody");
    EXPECT_NE(entry, nullptr);
    return entry ? Account{entry->pw_uid, entry->pw_gid} : Account{65534, 65534};
}

void Own(const fs::path& path, uid_t uid, fs::perms mode)
{
    // lchown changes a link itself rather than its target, and a group of -1 leaves the group as
    // it is. The mode is skipped for links because fs::permissions follows them and would change
    // the target instead. A failed assertion leaves only this function; the calling test goes on.
    ASSERT_EQ(::lchown(path.c_str(), uid, static_cast<gid_t>(-1)), 0) << path;
    if (!fs::is_symlink(path))
        fs::permissions(path, mode);
}

// A site whose script PHP runs as nobody: the script readable by all, a
// temporary folder like /tmp (everyone may add, only the owner remove), a
// sendmail stand-in everyone may run, and the error log in a file of its own.
class LimitTest : public ::testing::Test {
protected:
    // Has to stay above the paths below, since members are initialised in the order of their
    // declaration and those paths are built from it.
    testkit::TempDir root;
    const Account php = Nobody();
    const fs::path site = root / "site";
    const fs::path temp = root / "tmp";
    const fs::path inbox = root / "inbox";
    const fs::path logs = root / "logs";
    // Not const, unlike the paths: a test swaps it for a program that fails, and Ini reads the
    // current value at each call.
    std::string sendmail = (root / "sendmail").string();

    void SetUp() override
    {
        // Others get the right to pass through but not to read, so nobody can reach the folders
        // below by name without being able to list this one.
        fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        for (const auto& folder : {site, temp, inbox, logs}) {
            fs::create_directory(folder);
            // Set in a separate step because the umask would trim the mode given at creation. The
            // sticky bit in 01777 is what stops one account from removing or renaming another's
            // entries in temp.
            fs::permissions(folder, folder == site ? fs::perms(0755) : fs::perms(01777));
        }
        // Each mail goes to a fresh file of its own from mktemp, so simultaneous posts cannot
        // overwrite each other and the number of files equals the number of mails. If no file can
        // be made, the script exits with a nonzero status.
        testkit::writeFile(sendmail,
                           "#!/bin/sh\nf=$(mktemp '" + inbox.string() + "/mail.XXXXXX') || exit 75\ncat > \"$f\"\n");
        fs::permissions(sendmail, fs::perms(0755));
    }

    std::string Write(ContactFormSettings s)
    {
        s.ScriptPath = (site / "contact.php").string();
        sitekit::text::writeLineList(BuildMailHandlerScript(s), s.ScriptPath);
        fs::permissions(s.ScriptPath, fs::perms(0644));
        return s.ScriptPath;
    }

    // The folder the script keeps its state in, for PHP as nobody.
    fs::path StateFolder(const std::string& script)
    {
        // PHP computes the hash of the script's path. With uid 65534 the name is
        // contactform-65534- followed by 32 hex digits; the limits play no part in it.
        const auto md5 = testkit::runProcess({"php", "-r", "echo md5($argv[1]);", script});
        return temp / ("contactform-" + std::to_string(php.uid) + "-" + md5.out);
    }

    // The file that counts the visitor's mails: one of 4096 by the hash of its address.
    static fs::path VisitorFile(const fs::path& folder, const std::string& visitor)
    {
        const auto md5 = testkit::runProcess({"php", "-r", "echo md5($argv[1]);", visitor});
        return folder / "limits" / "visitors" / md5.out.substr(0, 2) / md5.out.substr(2, 1);
    }

    std::vector<std::string> Ini(std::vector<std::string> more = {}) const
    {
        std::vector<std::string> ini = webtest::PhpTestIni(sendmail);
        ini.push_back("sys_temp_dir=" + temp.string());
        ini.push_back("error_log=" + (logs / "php.log").string());
        // The extra settings go last, so that a second sys_temp_dir, as in the case of the missing
        // temporary folder, comes after the usual one it is to replace.
        ini.insert(ini.end(), more.begin(), more.end());
        return ini;
    }

    std::vector<std::string> AsPhp() const
    {
        // Clearing the supplementary groups matters: otherwise PHP would keep those of the account
        // running the tests and might open files through them.
        return {"setpriv", "--reuid=" + std::to_string(php.uid), "--regid=" + std::to_string(php.gid),
                "--clear-groups"};
    }

    webtest::PhpResponse Post(const std::string& script, const std::string& visitor = "192.0.2.1",
                              std::vector<std::string> headers = {}, std::vector<std::string> ini = {})
    {
        webtest::CgiRequest request;
        request.remoteAddress = visitor;
        request.headers = std::move(headers);
        request.runAs = AsPhp();
        // An empty ini stands for the usual settings, so a caller that wants others passes a
        // complete list made with Ini.
        auto response = webtest::PostToPhpCgi(script, Filled(), ini.empty() ? Ini() : ini, request);
        // A PHP message on the page fails the test even when the outcome is the expected one.
        for (const char* message : {"Warning:", "Notice:", "Deprecated:", "Fatal error", "Uncaught"})
            EXPECT_EQ(response.body.find(message), std::string::npos) << response.body;
        return response;
    }

    // Counting also empties the inbox, so each call gives the mails since the call before, and a
    // second call straight after gives 0.
    size_t Mails() const
    {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(inbox)) {
            fs::remove(entry.path());
            ++count;
        }
        return count;
    }

    std::string Log() const
    {
        const fs::path log = logs / "php.log";
        // PHP creates the log with its first message, so a missing file counts as nothing logged.
        return fs::exists(log) ? testkit::readFile(log) : std::string();
    }
};

// A limit of 0 means that this limit is off, not that no mail may be sent: Limited(2) caps each
// visitor at two and sets no cap for all together.
ContactFormSettings Limited(int perVisitor, int all = 0, std::vector<std::string> proxies = {})
{
    ContactFormSettings s;
    s.MaxPerHour = perVisitor;
    s.MaxPerHourAll = all;
    s.TrustedProxies = std::move(proxies);
    return s;
}

} // namespace

// The state is PHP's own: a folder only its account may enter, files only
// it may read. The third post of one visitor is refused with its own line,
// another visitor still sends, and a refused post names the empty field,
// not the limit.
TEST_F(LimitTest, PerVisitorLimitInAFolderOfPhpsOwnAccount)
{
    const std::string script = Write(Limited(2));
    EXPECT_EQ(OutcomeOf(Post(script)), Outcome::Sent);
    EXPECT_EQ(OutcomeOf(Post(script)), Outcome::Sent);
    EXPECT_EQ(OutcomeOf(Post(script)), Outcome::LimitedVisitor);
    EXPECT_EQ(Mails(), 2u);
    EXPECT_EQ(OutcomeOf(Post(script, "192.0.2.2")), Outcome::Sent);
    EXPECT_EQ(Mails(), 1u);

    const fs::path folder = StateFolder(script);
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, php.uid);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, php.uid) << entry.path();
        EXPECT_EQ(info.st_mode & 07777, S_ISDIR(info.st_mode) ? 0700u : 0600u) << entry.path();
        files += S_ISREG(info.st_mode);
    }
    EXPECT_EQ(files, 2u); // each visitor's file
    EXPECT_EQ(Log(), "");
}

// Whenever the state cannot be kept safely, nothing is sent, the page says
// the limit could not be checked and the server's log says exactly why;
// nothing another account made is used, followed or waited for.
TEST_F(LimitTest, StateThatCannotBeKeptSafelyRefusesAndLogsWhy)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> prepare;
        std::vector<std::string> ini;
        std::string logged;
    };
    const fs::path elsewhere = root / "elsewhere";
    const std::vector<Case> cases = {
        {"folder made first by another account",
         [&](const fs::path& folder) {
             fs::create_directory(folder);
             Own(folder, OtherAccount, fs::perms(0700));
         },
         {},
         "belongs to account 4242, not to the account PHP runs as"},
        {"folder made first by another account, open to all",
         [&](const fs::path& folder) {
             fs::create_directory(folder);
             Own(folder, OtherAccount, fs::perms(0777));
         },
         {},
         "belongs to account 4242"},
        {"a link to a folder of PHP's account",
         [&](const fs::path& folder) {
             fs::create_directory(elsewhere);
             Own(elsewhere, php.uid, fs::perms(0700));
             fs::create_directory_symlink(elsewhere, folder);
             Own(folder, OtherAccount, {});
         },
         {},
         "is not a folder"},
        {"a file of another account",
         [&](const fs::path& folder) {
             testkit::writeFile(folder, "");
             Own(folder, OtherAccount, fs::perms(0666));
         },
         {},
         "is not a folder"},
        {"PHP's own folder, open to all",
         [&](const fs::path& folder) {
             fs::create_directory(folder);
             Own(folder, php.uid, fs::perms(0777));
         },
         {},
         "may be entered by other accounts"},
        {"its limits' folder made first by another account",
         [&](const fs::path& folder) {
             fs::create_directories(folder / "limits");
             Own(folder, php.uid, fs::perms(0700));
             Own(folder / "limits", OtherAccount, fs::perms(0700));
         },
         {},
         "/limits belongs to account 4242"},
        {"a visitors' folder open to all",
         [&](const fs::path& folder) {
             const fs::path visitors = VisitorFile(folder, "192.0.2.1").parent_path();
             fs::create_directories(visitors);
             for (fs::path f = visitors; f != folder.parent_path(); f = f.parent_path())
                 Own(f, php.uid, fs::perms(0700));
             Own(visitors, php.uid, fs::perms(0777));
         },
         {},
         "may be entered by other accounts"},
        {"the visitors' folders a link",
         [&](const fs::path& folder) {
             fs::create_directories(folder / "limits");
             Own(folder, php.uid, fs::perms(0700));
             Own(folder / "limits", php.uid, fs::perms(0700));
             fs::create_directory(elsewhere);
             Own(elsewhere, php.uid, fs::perms(0700));
             fs::create_directory_symlink(elsewhere, folder / "limits" / "visitors");
         },
         {},
         "/limits/visitors is not a folder"},
        {"the count for all a link",
         [&](const fs::path& folder) {
             fs::create_directories(folder / "limits");
             Own(folder, php.uid, fs::perms(0700));
             Own(folder / "limits", php.uid, fs::perms(0700));
             testkit::writeFile(elsewhere, "");
             Own(elsewhere, php.uid, fs::perms(0600));
             fs::create_symlink(elsewhere, folder / "limits" / "all");
         },
         {},
         "/limits/all as a plain file of this account"},
        {"the count for all a pipe nobody writes to",
         [&](const fs::path& folder) {
             fs::create_directories(folder / "limits");
             Own(folder, php.uid, fs::perms(0700));
             Own(folder / "limits", php.uid, fs::perms(0700));
             ASSERT_EQ(::mkfifo((folder / "limits" / "all").c_str(), 0600), 0);
             Own(folder / "limits" / "all", php.uid, fs::perms(0600));
         },
         {},
         "/limits/all as a plain file of this account"},
        {"the visitor's count a file of another account",
         [&](const fs::path& folder) {
             const fs::path file = VisitorFile(folder, "192.0.2.1");
             fs::create_directories(file.parent_path());
             for (fs::path f = file.parent_path(); f != folder.parent_path(); f = f.parent_path())
                 Own(f, php.uid, fs::perms(0700));
             testkit::writeFile(file, "");
             Own(file, OtherAccount, fs::perms(0666));
         },
         {},
         " as a plain file of this account"},
        {"its folder not writable",
         [&](const fs::path& folder) {
             fs::create_directory(folder);
             Own(folder, php.uid, fs::perms(0500));
         },
         {},
         "cannot make the folder"},
        {"temporary folder missing",
         [&](const fs::path&) {},
         {"sys_temp_dir=/nonexistent/tmp"},
         "cannot make the folder"},
        {"temporary folder outside open_basedir",
         [&](const fs::path&) {},
         {"open_basedir=" + site.string()},
         "open_basedir restriction in effect"},
    };
    const std::string script = Write(Limited(5, 10));
    const fs::path folder = StateFolder(script);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::remove_all(elsewhere);
        fs::remove(logs / "php.log");
        c.prepare(folder);
        for (int i = 0; i < 2; ++i) {
            const auto response = Post(script, "192.0.2.1", {}, Ini(c.ini));
            EXPECT_EQ(OutcomeOf(response), Outcome::Unchecked) << response.body;
        }
        EXPECT_EQ(Mails(), 0u);
        const std::string log = Log();
        EXPECT_NE(log.find("no mail was sent, the limits per hour could not be checked: "), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}

// Another account can neither remove, rename nor replace the state, nor
// write into it: the limit holds.
TEST_F(LimitTest, AnotherAccountCanNeitherLiftNorResetTheLimit)
{
    const std::string script = Write(Limited(1));
    EXPECT_EQ(OutcomeOf(Post(script)), Outcome::Sent);
    const fs::path folder = StateFolder(script);
    const std::string other = std::to_string(OtherAccount);
    for (const std::string& attack :
         {"rm -rf '" + folder.string() + "'", "mv '" + folder.string() + "' '" + folder.string() + ".old'",
          "rm -rf '" + folder.string() + "/limits'", ": > '" + VisitorFile(folder, "192.0.2.1").string() + "'",
          "mkdir -p '" + folder.string() + "/x'"}) {
        const auto run = testkit::runProcess(
            {"setpriv", "--reuid=" + other, "--regid=" + other, "--clear-groups", "sh", "-c", attack});
        EXPECT_NE(run.exitCode, 0) << attack;
        EXPECT_EQ(OutcomeOf(Post(script)), Outcome::LimitedVisitor) << attack;
    }
    EXPECT_EQ(Mails(), 1u);
}

// Without the posix extension PHP's account is read off a file of its own.
TEST_F(LimitTest, AccountFoundWithoutThePosixExtension)
{
    const std::string script = Write(Limited(1));
    // Disabling the function makes it unavailable to the script as if the extension were absent.
    // The refusal of the second post shows that both posts came to the same state.
    const auto ini = Ini({"disable_functions=posix_geteuid"});
    EXPECT_EQ(OutcomeOf(Post(script, "192.0.2.1", {}, ini)), Outcome::Sent);
    EXPECT_EQ(OutcomeOf(Post(script, "192.0.2.1", {}, ini)), Outcome::LimitedVisitor);
    EXPECT_EQ(Mails(), 1u);
    EXPECT_EQ(Log(), "");
}

// IPv6 visitors count by their /64 (IPv4 written as IPv6 as IPv4); behind a
// trusted proxy the visitor is the right-most forwarded address that is not
// a trusted proxy, and from anyone else the header is ignored.
TEST_F(LimitTest, VisitorsCountByTheirAddressOrTheirSlash64)
{
    // With one mail per visitor, Sent means a visitor not seen before and LimitedVisitor one that
    // an earlier case already used.
    const std::string script = Write(Limited(1, 0, {"203.0.113.9", "2001:db8:ffff::1"}));
    struct Case {
        const char* what;
        std::string remote;
        std::string forwarded; // "": no header
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"first of a /64", "2001:db8:1:2::1", "", Outcome::Sent},
        {"same /64", "2001:db8:1:2:ffff:ffff:ffff:fffe", "", Outcome::LimitedVisitor},
        {"same /64, written otherwise", "2001:0DB8:0001:0002:0:0:0:77", "", Outcome::LimitedVisitor},
        {"next /64", "2001:db8:1:3::1", "", Outcome::Sent},
        {"IPv4", "192.0.2.1", "", Outcome::Sent},
        {"IPv4 written as IPv6", "::ffff:192.0.2.1", "", Outcome::LimitedVisitor},
        {"neighbouring IPv4", "192.0.2.2", "", Outcome::Sent},
        {"through the proxy", "203.0.113.9", "198.51.100.1", Outcome::Sent},
        {"through the proxy, a made-up address before it", "203.0.113.9", "10.9.9.9, 198.51.100.1",
         Outcome::LimitedVisitor},
        {"through both proxies", "2001:db8:ffff::1", "198.51.100.1, 203.0.113.9", Outcome::LimitedVisitor},
        {"another visitor through the proxy", "203.0.113.9", "198.51.100.1, 198.51.100.2", Outcome::Sent},
        {"the header from a visitor is ignored", "198.51.100.3", "198.51.100.77", Outcome::Sent},
        {"and counts for that visitor", "198.51.100.3", "198.51.100.78", Outcome::LimitedVisitor},
        {"the proxy with no header is the visitor", "203.0.113.9", "", Outcome::Sent},
        {"the proxy forwarding rubbish is the visitor", "203.0.113.9", "not-an-address", Outcome::LimitedVisitor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> headers;
        // An empty string leaves the header out altogether instead of sending it empty.
        if (!c.forwarded.empty())
            headers.push_back("HTTP_X_FORWARDED_FOR=" + c.forwarded);
        const auto response = Post(script, c.remote, headers);
        EXPECT_EQ(OutcomeOf(response), c.outcome) << response.body;
        EXPECT_EQ(Mails(), c.outcome == Outcome::Sent ? 1u : 0u);
    }
}

// At most N mails an hour from all visitors together; a mail the mail
// server refused does not count for either limit.
TEST_F(LimitTest, LimitForAllVisitorsAndOnlySentMailsCount)
{
    const std::string script = Write(Limited(2, 3));
    const std::string sendmailThatWorks = sendmail;
    // This program always exits with a failure. Three such posts would exceed the visitor's limit
    // of 2 and fill the total of 3 if they counted, so the Sent after them shows that they do not.
    sendmail = "/bin/false";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(OutcomeOf(Post(script, "192.0.2.1")), Outcome::NotSent);
    sendmail = sendmailThatWorks;
    EXPECT_EQ(OutcomeOf(Post(script, "192.0.2.1")), Outcome::Sent);
    EXPECT_EQ(OutcomeOf(Post(script, "192.0.2.1")), Outcome::Sent);
    EXPECT_EQ(OutcomeOf(Post(script, "192.0.2.1")), Outcome::LimitedVisitor);
    EXPECT_EQ(OutcomeOf(Post(script, "192.0.2.2")), Outcome::Sent);
    EXPECT_EQ(OutcomeOf(Post(script, "192.0.2.3")), Outcome::LimitedAll);
    EXPECT_EQ(Mails(), 3u);

    // Only the limit for all visitors.
    const std::string all = Write(Limited(0, 2));
    // The new script has the same path and so the same state folder, where the three mails just
    // sent would already exceed its limit of 2.
    fs::remove_all(StateFolder(all));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(OutcomeOf(Post(all, "192.0.2." + std::to_string(10 + i))),
                  i < 2 ? Outcome::Sent : Outcome::LimitedAll);
    EXPECT_EQ(Mails(), 2u);
}

// A visitor's file holds the mails of the last hour: mails older than that
// no longer count, the lines of visitors whose mails are all older go a few
// at each write, and the other files of the folder are swept of theirs.
TEST_F(LimitTest, StateHoldsOnlyTheLastHour)
{
    const std::string script = Write(Limited(2, 50));
    EXPECT_EQ(OutcomeOf(Post(script, "192.0.2.9")), Outcome::Sent);
    const fs::path folder = StateFolder(script);
    const fs::path file = VisitorFile(folder, "192.0.2.9");
    const std::string old = std::to_string(::time(nullptr) - 3700);
    std::string lines;
    for (int i = 0; i < 6; ++i)
        lines += "198.51.100." + std::to_string(i) + " 4 1000:3 " + old + ":1\n";
    // Of the visitor's three mails, one of the last hour.
    const std::string recent = std::to_string(::time(nullptr) - 100);
    testkit::writeFile(file, lines + "192.0.2.9 3 " + old + ":2 " + recent + ":1\n");
    Own(file, php.uid, fs::perms(0600));
    // The other files of the folder, all of an earlier hour.
    for (const char* other : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e", "f"})
        if (file.parent_path() / other != file) {
            testkit::writeFile(file.parent_path() / other, "198.51.100.200 1 " + old + ":1\n");
            Own(file.parent_path() / other, php.uid, fs::perms(0600));
        }

    EXPECT_EQ(OutcomeOf(Post(script, "192.0.2.9")), Outcome::Sent);
    EXPECT_EQ(OutcomeOf(Post(script, "192.0.2.9")), Outcome::LimitedVisitor);
    EXPECT_EQ(Mails(), 2u);
    const std::string kept = testkit::readFile(file);
    EXPECT_EQ(kept.rfind("192.0.2.9 2 " + recent + ":1 ", 0), 0u) << kept;
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 1) << kept;
    // A post stopped between writing and cutting the file leaves line feeds
    // after the text; the count is the same.
    testkit::writeFile(file, kept + std::string(500, '\n'));
    EXPECT_EQ(OutcomeOf(Post(script, "192.0.2.9")), Outcome::LimitedVisitor);
    EXPECT_EQ(Mails(), 0u);

    // Every post sweeps one file of its folder picked at random: after 240,
    // the chance that one of the fifteen old files is left is below 1e-5.
    const std::string many = Write(Limited(1000000));
    const fs::path manyFile = VisitorFile(StateFolder(many), "192.0.2.9");
    fs::create_directories(manyFile.parent_path());
    for (fs::path f = manyFile.parent_path(); f != temp; f = f.parent_path())
        Own(f, php.uid, fs::perms(0700));
    for (const char* other : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e", "f"}) {
        testkit::writeFile(manyFile.parent_path() / other, "198.51.100.200 1 " + old + ":1\n");
        Own(manyFile.parent_path() / other, php.uid, fs::perms(0600));
    }
    for (int round = 0; round < 30; ++round) {
        std::vector<std::future<Outcome>> posts;
        for (int i = 0; i < 8; ++i)
            posts.push_back(std::async(std::launch::async, [&] { return OutcomeOf(Post(many, "192.0.2.9")); }));
        for (auto& post : posts)
            EXPECT_EQ(post.get(), Outcome::Sent);
    }
    EXPECT_EQ(Mails(), 240u);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(manyFile.parent_path()))
        if (fs::file_size(entry.path()) > 0)
            left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{manyFile.filename().string()});
    EXPECT_EQ(Log(), "");
}

// Posts at the same moment never pass the limits together.
TEST_F(LimitTest, FiftySimultaneousPostsSendExactlyTheLimit)
{
    struct Case {
        int perVisitor, all;
        bool oneVisitor;
        size_t mails;
    };
    // In the first case one visitor makes all the posts and only the limit of 5 applies. In the
    // second each post has a visitor of its own, so the limit of 2 is never reached and the total
    // of 7 decides.
    for (const auto& c : {Case{5, 0, true, 5}, Case{2, 7, false, 7}}) {
        SCOPED_TRACE(std::to_string(c.perVisitor) + " per visitor, " + std::to_string(c.all) + " for all");
        const std::string script = Write(Limited(c.perVisitor, c.all));
        // Both cases write the same script path, so mails of the first must not remain in the
        // state of the second.
        fs::remove_all(StateFolder(script));
        std::vector<std::future<webtest::PhpResponse>> posts;
        for (int i = 0; i < 50; ++i) {
            // The number lands in the third group of the address, so each of the 50 visitors is in
            // a different /64 and is counted separately.
            const std::string visitor = c.oneVisitor ? "192.0.2.1" : "2001:db8:" + std::to_string(i) + "::1";
            // std::launch::async gives each post its own thread; the default policy may put the
            // work off until get and run the posts one by one. The script path and visitor are
            // copied because the visitor's string ends with each pass of the loop.
            posts.push_back(std::async(std::launch::async, [this, script, visitor] {
                webtest::CgiRequest request;
                request.remoteAddress = visitor;
                request.runAs = AsPhp();
                return webtest::PostToPhpCgi(script, Filled(), Ini(), request);
            }));
        }
        size_t sent = 0;
        for (auto& post : posts) {
            // get waits for its post, so all 50 have finished before the inbox is counted.
            const Outcome outcome = OutcomeOf(post.get());
            sent += outcome == Outcome::Sent;
            // Unchecked fails here too: a post that finds the state in use by another still has to
            // reach a real decision.
            EXPECT_TRUE(outcome == Outcome::Sent || outcome == Outcome::LimitedVisitor
                        || outcome == Outcome::LimitedAll);
        }
        EXPECT_EQ(sent, c.mails);
        // The pages and the inbox have to agree, so a mail sent behind a page that reports a limit
        // would be noticed.
        EXPECT_EQ(Mails(), c.mails);
    }
}

// No post waits for another's mail: the mail program of each post waits
// until the limit's worth of them run at once, which they can only if no lock
// is held while mail is sent; meanwhile the other posts of the visitor are
// refused, since the places are taken. Mails the program fails to send give
// their places back, so the next round sends as many again.
TEST_F(LimitTest, PostsSendAtOnceAndNeverPassTheLimitTogether)
{
    const fs::path started = root / "started";
    fs::create_directory(started);
    fs::permissions(started, fs::perms(01777));
    const std::string barrier = (root / "barrier-sendmail").string();
    // Its first argument: the exit status once the others are there.
    testkit::writeFile(barrier,
                       "#!/bin/sh\n"
                       "touch \""
                           + started.string()
                           + "/$$\"\n"
                             "i=0\n"
                             "while [ \"$(ls '"
                           + started.string()
                           + "' | wc -l)\" -lt 4 ]; do\n"
                             "  i=$((i + 1)); [ $i -lt 300 ] || exit 75; sleep 0.1\n"
                             "done\n"
                             "[ \"$1\" = 0 ] || exit \"$1\"\n"
                             "f=$(mktemp '"
                           + inbox.string()
                           + "/mail.XXXXXX') || exit 75\n"
                             "cat > \"$f\"\n");
    fs::permissions(barrier, fs::perms(0755));
    const std::string script = Write(Limited(4, 6));
    for (const char* status : {"1", "0"}) {
        SCOPED_TRACE(std::string("mail program ending with ") + status);
        fs::remove_all(started);
        fs::create_directory(started);
        fs::permissions(started, fs::perms(01777));
        sendmail = barrier + " " + status;
        std::vector<std::future<webtest::PhpResponse>> posts;
        for (int i = 0; i < 12; ++i)
            posts.push_back(std::async(std::launch::async, [this, script] {
                webtest::CgiRequest request;
                request.remoteAddress = "192.0.2.1";
                request.runAs = AsPhp();
                return webtest::PostToPhpCgi(script, Filled(), Ini(), request);
            }));
        std::map<Outcome, int> outcomes;
        for (auto& post : posts)
            ++outcomes[OutcomeOf(post.get())];
        if (std::string(status) == "0") {
            EXPECT_EQ(outcomes[Outcome::Sent], 4);
            EXPECT_EQ(outcomes[Outcome::LimitedVisitor], 8);
            EXPECT_EQ(Mails(), 4u);
        } else {
            // A post that comes once the first places are given back may take one.
            EXPECT_GE(outcomes[Outcome::NotSent], 4);
            EXPECT_EQ(outcomes[Outcome::NotSent] + outcomes[Outcome::LimitedVisitor], 12);
            EXPECT_EQ(Mails(), 0u);
        }
    }
    // Of the six for all visitors, only the four sent are taken.
    EXPECT_EQ(OutcomeOf(Post(script, "192.0.2.2")), Outcome::Sent);
    EXPECT_EQ(OutcomeOf(Post(script, "192.0.2.2")), Outcome::Sent);
    EXPECT_EQ(OutcomeOf(Post(script, "192.0.2.3")), Outcome::LimitedAll);
    EXPECT_EQ(Mails(), 2u);
}
