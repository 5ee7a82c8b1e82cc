// SPDX-License-Identifier: MIT
#include "FormTrial.h"

#include "platform/Services.h"
#include "text/LineList.h"
#include "text/QtText.h"
#include "text/TextTemplate.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <vector>

namespace contactform::trial {

namespace {

constexpr auto ScriptName = "contact.php";
constexpr auto PageName = "index.html";

// Keeps the mail on standard input as one file in mails/ beside this script.
// It is written under a hidden name and then renamed, so a reader never sees
// half a mail; the name starts with the time in nanoseconds, so names sort
// in arrival order. Of a mail larger than the trial keeps, one byte more is
// kept, which tells the reader that it was cut; the rest is read and
// dropped, so that PHP's send succeeds as a real one would.
// The folder is never written into the script, so no path needs quoting;
// ⟦Kept⟧ is a number.
constexpr std::string_view SendmailStandIn = R"(
#!/bin/sh
mails="$(dirname "$0")/mails"
incoming=$(mktemp "$mails/.incoming.XXXXXX") || exit 75
head -c ⟦Kept⟧ > "$incoming" || { rm -f "$incoming"; exit 74; }
cat > /dev/null
exec mv "$incoming" "$mails/$(date +%s%N)-${incoming##*.}.eml"
)";

// Runs the server ($2...) and waits for it. Told to stop, or sent SIGTERM
// when Pelmora dies, it ends the server and removes the trial's folder ($1).
constexpr auto Guardian = R"(folder=$1; shift
"$@" &
server=$!
trap 'kill -TERM "$server" 2>/dev/null; wait "$server"; rm -rf -- "$folder"; exit 0' TERM HUP INT
wait "$server"
)";

// PHP's built-in server runs this before each request. Only a request with
// the trial's token (from the page's address, or the cookie the page sets)
// is answered: others get 403. The page is served here, as the server drops
// a router's headers for the files it serves itself. ⟦Token⟧ is made of hex
// digits only, so it needs no escaping in PHP's single quotes.
constexpr std::string_view Router = R"(
<?php
$token = '⟦Token⟧';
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
)";

// What a site owner wants to see while trying: every PHP message in the page.
const std::vector<std::string> PhpSettings = {
    "error_reporting=E_ALL",
    "display_errors=1",
    "display_startup_errors=1",
    "log_errors=0",
};

// A page as a site owner would make one, so that the accessible style is
// tried as a visitor with a screen reader or a phone meets it: the form's
// markup goes between these two.
constexpr std::string_view PageStart = R"(
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Try the form</title>
</head>
<body>
<main>
<h1>Try the form</h1>
<p>This page runs on your own computer. The mails the form sends are not delivered: Pelmora shows them in its window "Mails sent by the form".</p>
)";
constexpr std::string_view PageEnd = R"(
</main>
</body>
</html>
)";

LineList trialPage(const LineList& markup)
{
    LineList page = sitekit::text::expandTemplate(PageStart);
    page.insert(page.end(), markup.begin(), markup.end());
    sitekit::text::appendTemplate(page, PageEnd);
    return page;
}

// The lines as sh and PHP read a script: each ended by a line feed.
std::string scriptText(const LineList& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    return text;
}

} // namespace

FormTrial::FormTrial(QObject* parent) : QObject(parent), startPoll_(new QTimer(this)), mailPoll_(new QTimer(this))
{
    startPoll_->setInterval(50);
    mailPoll_->setInterval(500);
    connect(startPoll_, &QTimer::timeout, this, &FormTrial::checkStart);
    connect(mailPoll_, &QTimer::timeout, this, &FormTrial::readNewMails);
}

FormTrial::~FormTrial()
{
    cleanUp();
}

QString FormTrial::missingPhpText()
{
    if (!platform::services().findInPath("php").empty())
        return {};
    return QCoreApplication::translate("contactform::trial::FormTrial",
                                       "Trying the form needs PHP's command-line program \"php\": "
                                       "install the package php-cli and try again.");
}

QString FormTrial::pageAddress() const
{
    if (state_ != State::Running)
        return {};
    return QStringLiteral("http://127.0.0.1:%1/%2?trial=%3").arg(port_).arg(QLatin1String(PageName), token_);
}

QString FormTrial::accessCookie() const
{
    if (state_ != State::Running)
        return {};
    return QStringLiteral("pelmora_trial_%1=%2").arg(port_).arg(token_);
}

void FormTrial::start(const ContactFormSettings& settings)
{
    stop();
    mails_.clear();
    seen_.clear();

    auto& system = platform::services();
    const std::string folder = system.createPrivateFolder("pelmora-trial-");
    folder_ = sitekit::text::toQString(folder);
    try {
        ContactFormSettings trial = settings;
        // Every mail is caught here: the site's mail server and copies
        // folder are the web server's, not this computer's.
        mailServer_ = sitekit::text::toQString(settings.SmtpHost);
        trial.SmtpHost.clear();
        trial.KeepCopies.clear();
        // The page comes from this computer, not from the site's origins.
        trial.AllowedOrigins.clear();
        trial.ScriptPath = folder + "/site/" + ScriptName;
        for (const char* sub : {"/site", "/mails", "/tmp"})
            system.createDirectory(folder + sub);
        system.writeFile(folder + "/site/" + PageName,
                         sitekit::text::joinLines(trialPage(BuildContactFormMarkup(trial))));
        sitekit::text::writeLineList(BuildMailHandlerScript(trial), trial.ScriptPath);
        token_ = QString::number(QRandomGenerator::system()->generate64(), 16)
            + QString::number(QRandomGenerator::system()->generate64(), 16);
        const std::string token = sitekit::text::toBytes(token_);
        system.writeFile(folder + "/router.php", scriptText(sitekit::text::expandTemplate(Router, {{"Token", token}})));
        const std::string kept = std::to_string(CaptureLimit + 1);
        system.writeFile(folder + "/sendmail",
                         scriptText(sitekit::text::expandTemplate(SendmailStandIn, {{"Kept", kept}})));
    } catch (...) {
        cleanUp();
        throw;
    }
    attempts_ = 0;
    launch();
}

void FormTrial::launch()
{
    ++attempts_;
    port_ = platform::freeLocalPort();
    const std::string folder = sitekit::text::toBytes(folder_);
    const std::string php = platform::services().findInPath("php");
    if (php.empty()) {
        fail(missingPhpText());
        return;
    }
    std::vector<std::string> argv = {"/bin/sh", "-c", Guardian, "pelmora-trial", folder, php};
    for (const auto& setting : PhpSettings)
        argv.insert(argv.end(), {"-d", setting});
    // The folder's name is made of plain characters only (see
    // createPrivateFolder), so it needs no quoting for PHP's settings
    // parser or for the shell PHP hands it to.
    argv.insert(argv.end(), {"-d", "sendmail_path=/bin/sh " + folder + "/sendmail"});
    // What the script keeps in the temporary folder (the limit's state) goes
    // with the trial, and never meets a real site's state or another trial's.
    argv.insert(argv.end(), {"-d", "sys_temp_dir=" + folder + "/tmp"});
    argv.insert(argv.end(),
                {"-S", "127.0.0.1:" + std::to_string(port_), "-t", folder + "/site", folder + "/router.php"});

    try {
        pid_ = platform::services().startCompanion(argv, folder + "/server.log");
    } catch (const platform::Error& e) {
        const platform::SysError* refusal = e.system();
        fail(sitekit::text::toQString(std::string("PHP's built-in server could not be started: ")
                                      + (refusal ? std::strerror(refusal->code) : e.what()) + "."));
        return;
    }
    state_ = State::Starting;
    startedAt_ = platform::services().tickCount();
    startPoll_->start();
}

QString FormTrial::logText() const
{
    try {
        return sitekit::text::toQString(platform::services().readFile(sitekit::text::toBytes(folder_) + "/server.log"))
            .trimmed();
    } catch (const platform::Error&) {
        return {};
    }
}

void FormTrial::checkStart()
{
    auto& system = platform::services();
    const QString log = logText();
    if (log.contains(QStringLiteral("(http://127.0.0.1:%1) started").arg(port_))) {
        startPoll_->stop();
        state_ = State::Running;
        if (!watcher_) {
            watcher_ = new QFileSystemWatcher(this);
            connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FormTrial::readNewMails);
        }
        watcher_->addPath(folder_ + QLatin1String("/mails"));
        mailPoll_->start();
        emit started(pageAddress());
        return;
    }
    if (!system.companionRunning(pid_)) {
        startPoll_->stop();
        pid_ = -1;
        // Another program may have taken the port since it was found free.
        if (log.contains(QLatin1String("Address already in use")) && attempts_ < 3) {
            launch();
            return;
        }
        fail(QStringLiteral("PHP's built-in server did not start:\n\n") + log);
        return;
    }
    if (static_cast<int>(system.tickCount() - startedAt_) > StartLimitMs)
        fail(QStringLiteral("PHP's built-in server did not start within %1 seconds.\n\n").arg(StartLimitMs / 1000)
             + log);
}

void FormTrial::readNewMails()
{
    if (state_ != State::Running)
        return;
    auto& system = platform::services();
    const QString folder = folder_ + QLatin1String("/mails/");
    std::vector<std::string> names = system.folderEntries(sitekit::text::toBytes(folder));
    // In the order they were written: the stand-in numbers them.
    std::sort(names.begin(), names.end());
    for (const std::string& entry : names) {
        const QString name = sitekit::text::toQString(entry);
        if (!name.endsWith(QLatin1String(".eml")) || seen_.contains(name))
            continue;
        const QString path = folder + name;
        if (!system.isRegularFile(sitekit::text::toBytes(path)))
            continue;
        ListedMail mail;
        try {
            mail = ListCapturedMail(path);
        } catch (const platform::Error&) {
            continue; // tried again at the next look
        }
        seen_ << name;
        mails_.push_back(std::move(mail));
        emit mailArrived(static_cast<int>(mails_.size()) - 1);
    }
}

void FormTrial::fail(const QString& text)
{
    cleanUp();
    emit failed(text);
}

void FormTrial::stop()
{
    if (state_ == State::Idle)
        return;
    if (state_ == State::Running)
        readNewMails(); // what arrived since the last look is still shown
    cleanUp();
    emit stopped();
}

void FormTrial::cleanUp()
{
    startPoll_->stop();
    mailPoll_->stop();
    if (watcher_ && !watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    auto& system = platform::services();
    if (pid_ > 0)
        system.stopCompanion(pid_, 3000);
    pid_ = -1;
    if (!folder_.isEmpty())
        platform::succeeded([&] { system.removeFolder(sitekit::text::toBytes(folder_)); });
    folder_.clear();
    state_ = State::Idle;
}

} // namespace contactform::trial
