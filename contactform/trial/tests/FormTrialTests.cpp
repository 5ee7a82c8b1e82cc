// SPDX-License-Identifier: MIT
// The trial with the real PHP server: the page and script it serves, the
// mails it catches, how it stops, and how it fails.

#include "contactform/trial/FormTrial.h"

#include "contactform/testing/WebHarness.h"
#include "platform/testing/FakeServices.h"
#include "testing/Environment.h"
#include "testing/Files.h"
#include "testing/Processes.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>

using namespace contactform;
using namespace contactform::trial;

namespace {

// Runs FormTrial end to end: the fixture turns the asynchronous started() and failed() signals
// into one blocking answer, then a test posts to the server with the port and cookie read from the
// trial. Mails are waited for in Qt's event loop, since the trial's timers and watcher work only
// while it runs. Port, cookie, folder and process id are lost when a trial stops, so a test that
// needs them afterwards copies them first.
bool processGone(int pid)
{
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH counts as
    // gone: EPERM would mean a living process of another user, and a child that has ended but was
    // not waited for still exists.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// GoogleTest makes a new fixture for each test, so no test sees the folder, port or mails of
// another.
class TrialTest : public ::testing::Test {
protected:
    // Starts the trial and waits until it serves or has failed.
    bool startAndWait(const ContactFormSettings& settings)
    {
        // The spies must exist before start(): when PHP is not found, failed() is emitted inside
        // that call, before any waiting begins. Being new on each call, they also hold no signal
        // from an earlier start.
        QSignalSpy started(&trial, &FormTrial::started);
        QSignalSpy failed(&trial, &FormTrial::failed);
        trial.start(settings);
        // Five seconds more than the trial allows itself, 20000 ms against 15000, so a server that
        // hangs is reported by the trial's own failed() with its text, not by this wait running
        // out.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !started.isEmpty() || !failed.isEmpty(); }, FormTrial::StartLimitMs + 5000));
        // The first front() is the first emission, the second its first argument, the text. It is
        // kept in the fixture so that a test can print it when its assertion fails.
        if (!failed.isEmpty())
            failure = failed.front().front().toString();
        return !started.isEmpty();
    }
    // Gives -1 unless the trial is running, as the page address is then empty.
    int port() const { return QUrl(trial.pageAddress()).port(); }
    std::string cookie() const { return trial.accessCookie().toStdString(); }

    // Declared before the trial and so destroyed after it: the trial's destructor still calls the
    // platform services to stop the server and remove the folder.
    platform::testing::FakeServices system;
    FormTrial trial;
    QString failure;
};

// Follows one trial through its whole life: what it serves, two mails to different recipients, and
// what is left after the stop.
TEST_F(TrialTest, ServesTheFormAndCatchesEachMailUntilStopped)
{
    ContactFormSettings settings;
    settings.Mode = RecipientMode::List;
    settings.Recipients = {{"Sales", "sales@example.com"}, {"Service", "help@example.com"}};
    ASSERT_TRUE(startAndWait(settings)) << failure.toStdString();

    // Copied now because stopping clears the folder's name and sets the process id back to -1.
    const QString folder = trial.folder();
    const int server = trial.serverProcess();
    // Qt gives each class of users its own hex digit, so 0x0077 picks the rights of group and
    // others.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0); // nobody but the user
    struct stat st {};
    ASSERT_EQ(::stat(folder.toLocal8Bit().constData(), &st), 0);
    // Checks the owner's rights too, which the test through Qt leaves out.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(trial.pageAddress().startsWith("http://127.0.0.1:"));

    // A post fetches the page as well as a get would, since the router looks at the path and the
    // token but not at the method.
    const auto page = webtest::HttpPost(port(), "/index.html", {}, cookie());
    EXPECT_NE(page.body.find("<form method=\"post\" action=\"contact.php\""), std::string::npos) << page.body;
    // The second recipient's name shows that the settings reached the form.
    EXPECT_NE(page.body.find(">Service</option>"), std::string::npos);
    // Only the site is served, not the stand-in or the mails.
    EXPECT_EQ(webtest::HttpPost(port(), "/../sendmail", {}, cookie()).body.find("mktemp"), std::string::npos);

    QSignalSpy arrived(&trial, &FormTrial::mailArrived);
    const auto answer = webtest::HttpPost(port(), "/contact.php",
                                          {{"sendto", "Service"},
                                           {"name", "Änne"},
                                           {"email", "anne@example.com"},
                                           {"subject", "Grüße"},
                                           {"message", "Hallo"}},
                                          cookie());
    EXPECT_EQ(answer.status, 200) << answer.body;
    // The wait runs the event loop, in which the folder watcher or the 500 ms poll finds the new
    // file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !arrived.isEmpty(); }, 10000));
    ASSERT_EQ(trial.mails().size(), 1u);
    // This reference points into the trial's vector, which may move its elements when the next
    // mail is added. It must not be used after the second post, so later checks go through mails()
    // again.
    const ListedMail& mail = trial.mails().front();
    // The form posted only the name "Service"; the script turned it into the address that the
    // settings pair with it.
    EXPECT_EQ(mail.to, "help@example.com");
    EXPECT_EQ(mail.subject, "[webform] Grüße");
    const ShownMail shown = ShowCapturedMail(mail);
    EXPECT_TRUE(shown.text.contains("Message from: Änne")) << shown.text.toStdString();
    // No notice while the mail's file can be read; the same call gives one at the end of the test,
    // when the folder is gone.
    EXPECT_TRUE(shown.notice.isEmpty());
    EXPECT_TRUE(mail.received.isValid());

    webtest::HttpPost(
        port(), "/contact.php",
        {{"sendto", "Sales"}, {"name", "B"}, {"email", "b@example.com"}, {"subject", "Two"}, {"message", "m"}},
        cookie());
    ASSERT_TRUE(QTest::qWaitFor([&] { return trial.mails().size() == 2; }, 10000));
    EXPECT_EQ(trial.mails()[1].to, "sales@example.com");

    // After the stop the page address is empty and port() could no longer tell it.
    const int usedPort = port();
    trial.stop();
    EXPECT_FALSE(trial.isRunning());
    // Checked without waiting: stop() has to end the guardian before it returns.
    EXPECT_TRUE(processGone(server));
    EXPECT_FALSE(QFileInfo::exists(folder));
    // With nothing listening the connection itself fails, so this is an exception and not a 403.
    EXPECT_THROW(webtest::HttpPost(usedPort, "/index.html", {}), std::runtime_error);
    // Still listed; their texts went with the folder.
    ASSERT_EQ(trial.mails().size(), 2u);
    EXPECT_FALSE(ShowCapturedMail(trial.mails()[0]).notice.isEmpty());
}

// The trial answers only requests with its token: the page's address gives
// it and the page sets it as a cookie, with which the form's post gets in.
// Anyone else on this computer gets 403, and no mail reaches the list.
TEST_F(TrialTest, AnswersOnlyTheBrowserItOpened)
{
    ASSERT_TRUE(startAndWait(ContactFormSettings{})) << failure.toStdString();
    const QUrl address(trial.pageAddress());
    const std::string token = address.query().toStdString();
    // The token is two 64-bit numbers in hex without leading zeros, so its length varies up to 32
    // digits. More than 20 characters with "trial=" means at least 15 digits.
    ASSERT_TRUE(token.starts_with("trial=") && token.size() > 20) << token;
    const webtest::FormFields fields = {
        {"name", "M"}, {"email", "m@example.com"}, {"subject", "Forged"}, {"message", "m"}};
    // Pairs of path and cookie: no token at all, a wrong one in the address, a wrong one in the
    // right cookie, and the right one under a wrong cookie name. substr(6) drops "trial=" to leave
    // the bare token.
    for (const auto& [path, cookie] : std::vector<std::pair<std::string, std::string>>{
             {"/index.html", ""},
             {"/", ""},
             {"/contact.php", ""},
             {"/contact.php?trial=wrong", ""},
             {"/contact.php", "pelmora_trial_" + std::to_string(port()) + "=wrong"},
             {"/contact.php", "pelmora_trial_1=" + token.substr(6)}, // another trial's cookie name
         }) {
        SCOPED_TRACE(path + " " + cookie);
        // Complete form fields go along, so a request that got past the router would send a mail
        // and show up in the count below.
        const auto answer = webtest::HttpPost(port(), path, fields, cookie);
        EXPECT_EQ(answer.status, 403) << answer.body;
        EXPECT_EQ(answer.body.find("<form"), std::string::npos);
    }

    // The first visit of a browser: the token comes in the address and there is no cookie yet.
    const auto page = webtest::HttpPost(port(), "/index.html?" + token, {});
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<form method=\"post\" action=\"contact.php\""), std::string::npos) << page.body;
    // The options follow the router's setcookie call, and cookie() must equal what the page sets,
    // or the other tests would post with something no browser sends.
    const std::string setCookie = "Set-Cookie: " + cookie() + "; path=/; HttpOnly; SameSite=Strict";
    EXPECT_NE(page.headers.find(setCookie), std::string::npos) << page.headers;
    const auto answer = webtest::HttpPost(port(), "/contact.php", fields, cookie());
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("Email was sucesfully sent"), std::string::npos) << answer.body;
    ASSERT_TRUE(QTest::qWaitFor([&] { return trial.mails().size() == 1; }, 10000));
    // Longer than the 500 ms between two polls, so the folder is looked at once more even if the
    // watcher reports nothing.
    QTest::qWait(600); // a forged mail would have been listed by now
    EXPECT_EQ(trial.mails().size(), 1u);
}

TEST_F(TrialTest, StartingAgainReplacesTheRunningServer)
{
    ASSERT_TRUE(startAndWait({}));
    const QString firstFolder = trial.folder();
    const int firstServer = trial.serverProcess();
    // start() stops the running trial itself, so no stop() is needed in between.
    ASSERT_TRUE(startAndWait({}));
    EXPECT_TRUE(processGone(firstServer));
    EXPECT_FALSE(QFileInfo::exists(firstFolder));
    EXPECT_TRUE(QFileInfo::exists(trial.folder()));
}

// The trial builds the style the settings name: in the accessible one its
// page holds the accessible form and passes the validator, and the script
// answers with the accessible pages.
TEST_F(TrialTest, TriesTheMarkupStyleOfTheSettings)
{
    ContactFormSettings settings;
    settings.Style = MarkupStyle::Accessible;
    ASSERT_TRUE(startAndWait(settings)) << failure.toStdString();
    const auto page = webtest::HttpPost(port(), "/index.html", {}, cookie());
    EXPECT_NE(page.body.find(R"(<label for="contact-form-email">Your E-mail Address:</label>)"), std::string::npos)
        << page.body;
    // The validator reads files, so the page is checked as it was served, from a copy that goes
    // with this temporary folder.
    testkit::TempDir dir;
    testkit::writeFile(dir.file("index.html"), page.body);
    // The validator's messages are compared with an empty list, so a failure prints them.
    EXPECT_EQ(webtest::ValidateHtml({dir.file("index.html")}), std::vector<std::string>{});

    // Only the e-mail address is posted, which makes the script answer with its list of errors.
    const auto answer = webtest::HttpPost(port(), "/contact.php", {{"email", "anne@example.com"}}, cookie());
    EXPECT_NE(answer.body.find("<li>Name field is empty</li>"), std::string::npos) << answer.body;
}

// With the spam guard, and origins of the site given, the trial's own page
// may post: a post without a token gets the guard's page, whose token then
// sends the mail.
TEST_F(TrialTest, TriesTheFormWithTheSpamGuard)
{
    ContactFormSettings settings;
    settings.SpamGuard = true;
    // Lets the second post follow at once, without a pause in the test.
    settings.SpamGuardSeconds = 0;
    // An origin that the trial's page does not have. start() clears the list in its own copy of
    // the settings, or this page's posts would not match it.
    settings.AllowedOrigins = {"https://www.example.com"};
    ASSERT_TRUE(startAndWait(settings)) << failure.toStdString();
    webtest::FormFields fields = {
        {"name", "Anne"}, {"email", "anne@example.com"}, {"subject", "Hi"}, {"message", "Hello"}};
    const auto first = webtest::HttpPost(port(), "/contact.php", fields, cookie());
    const std::string field = R"(name="form_token" value=")";
    const auto at = first.body.find(field);
    ASSERT_NE(at, std::string::npos) << first.body;
    const auto start = at + field.size();
    // Takes what stands between the marker and the next quote: from value="abc" it takes abc. The
    // assertion above matters, as an offset from npos would point to a wrong place.
    fields.push_back({"form_token", first.body.substr(start, first.body.find('"', start) - start)});
    const auto second = webtest::HttpPost(port(), "/contact.php", fields, cookie());
    EXPECT_NE(second.body.find("Email was sucesfully sent"), std::string::npos) << second.body;
    EXPECT_TRUE(QTest::qWaitFor([&] { return trial.mails().size() == 1; }, 10000));
}

// What the trial writes beside the form, byte for byte. The stand-in finds
// its mails from its own path, so it works in a folder whose name holds
// blanks, quotes and shell characters, though the trial's own never does.
TEST_F(TrialTest, WritesItsStandInRouterAndPageByteForByte)
{
    ASSERT_TRUE(startAndWait({})) << failure.toStdString();
    const std::string folder = trial.folder().toStdString();
    const std::string sendmail = testkit::readFile(folder + "/sendmail");
    // The number is CaptureLimit + 1, here 4194304 + 1. The file must begin with "#!", so the line
    // break that opens the template's raw string may not appear.
    EXPECT_EQ(sendmail, R"(#!/bin/sh
mails="$(dirname "$0")/mails"
incoming=$(mktemp "$mails/.incoming.XXXXXX") || exit 75
head -c 4194305 > "$incoming" || { rm -f "$incoming"; exit 74; }
cat > /dev/null
exec mv "$incoming" "$mails/$(date +%s%N)-${incoming##*.}.eml"
)");
    // The cookie reads name=token, and neither part holds another equals sign.
    const std::string token = cookie().substr(cookie().find('=') + 1);
    EXPECT_EQ(testkit::readFile(folder + "/router.php"), "<?php\n$token = '" + token + R"(';
$cookie = 'pelmora_trial_' . $_SERVER['SERVER_PORT'];
$given = $_GET['trial'] ?? ($_COOKIE[$cookie] ?? '');
if (!is_string($given) || !hash_equals($token, $given)) {
    http_response_code(403);
    header('Content-Type: text/plain; charset=UTF-8');
    echo "This trial of the contact form answers only the browser Pelmora opened for it.\n";
    return true;
}
$path = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH);
if ($path == '/' || $path == '/index.html') {
    setcookie($cookie, $token, array('path' => '/', 'httponly' => true, 'samesite' => 'Strict'));
    header('Content-Type: text/html; charset=UTF-8');
    readfile(__DIR__ . '/site/index.html');
    return true;
}
return false;
)");
    const std::string page = testkit::readFile(folder + "/site/index.html");
    // The page's lines end in CR LF, while the two scripts above have bare line feeds: sh would
    // take a carriage return as part of a command.
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
                                 "<title>Try the form</title>\r\n</head>\r\n<body>\r\n<main>\r\n"
                                 "<h1>Try the form</h1>\r\n<p>This page runs on your own computer. The mails the "
                                 "form sends are not delivered: Pelmora shows them in its window \"Mails sent by "
                                 "the form\".</p>\r\n<font face=\"verdana\" size=\"1\">\r\n<form "))
        << page;
    EXPECT_TRUE(page.ends_with("</form>\r\n</font>\r\n</main>\r\n</body>\r\n</html>\r\n")) << page;

    testkit::TempDir odd;
    // Each of these would break a path left unquoted in the script: blanks split it, and $(false)
    // and the backquotes would run as commands.
    const std::string place = odd.file("it's a \"trial\" $(false) & `x`");
    std::filesystem::create_directories(place + "/mails");
    testkit::writeFile(place + "/sendmail", sendmail);
    // Called as PHP calls it, through /bin/sh and with the mail on standard input.
    const auto run = testkit::runProcess({"/bin/sh", place + "/sendmail"}, "Subject: Hi\r\n\r\nHello\r\n");
    EXPECT_EQ(run.exitCode, 0);
    std::vector<std::string> mails;
    // The iterator lists hidden names too, so an .incoming file left behind would make the count
    // two.
    for (const auto& entry : std::filesystem::directory_iterator(place + "/mails"))
        mails.push_back(entry.path().string());
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails.front().ends_with(".eml"));
    EXPECT_EQ(testkit::readFile(mails.front()), "Subject: Hi\r\n\r\nHello\r\n");
}

TEST_F(TrialTest, WithoutPhpSaysWhatToInstall)
{
    // An empty path is how the lookup says that a program was not found.
    system.onFindInPath = [](const std::string&) { return std::string(); };
    EXPECT_EQ(FormTrial::missingPhpText().toStdString(),
              "Trying the form needs PHP's command-line program \"php\": install the package php-cli and try again.");
}

TEST_F(TrialTest, AServerThatCannotStartShowsItsErrorAndLeavesNothing)
{
    testkit::TempDir fakes;
    const std::string php = fakes.file("php");
    testkit::writeFile(php,
                       "#!/bin/sh\necho 'Failed to listen on 127.0.0.1 (reason: Permission denied)' >&2\nexit 1\n");
    ::chmod(php.c_str(), 0700);
    // Only "php" is replaced; other programs are still looked up on the real PATH.
    system.onFindInPath = [&](const std::string& name) {
        return name == "php" ? php : platform::posixServices().findInPath(name);
    };
    // The trial's folder is made beside the fake.
    bool started = false;
    {
        // TMPDIR is changed only within this block, which spans the start and the cleaning up
        // after its failure.
        testkit::ScopedEnvironment env;
        env.set("TMPDIR", fakes.path());
        started = startAndWait({});
    }
    EXPECT_FALSE(started);
    // This opening belongs to a server that has ended, not to one that ran out of time. The log is
    // read before the folder is removed, so its text survives in the message.
    EXPECT_TRUE(failure.startsWith("PHP's built-in server did not start:")) << failure.toStdString();
    EXPECT_TRUE(failure.contains("Failed to listen on 127.0.0.1 (reason: Permission denied)"));
    EXPECT_FALSE(trial.isRunning());
    EXPECT_TRUE(trial.folder().isEmpty());
    // Only the fake is left, so the trial's folder, made in the same place, was removed.
    EXPECT_EQ(QDir(QString::fromStdString(fakes.path())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"php"});
}

} // namespace
