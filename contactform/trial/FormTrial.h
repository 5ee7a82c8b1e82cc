// SPDX-License-Identifier: MIT
#pragma once
// Trying the contact form on this machine before it goes to a web server:
// the form and its script in a private temporary folder, served by PHP's
// built-in server on 127.0.0.1, with a sendmail stand-in that keeps every
// mail the script sends as a file, so the user can read what the site's
// owner would receive.
//
// The folder (0700) holds
//   site/index.html   a small page holding the form markup
//   site/contact.php  the mail-handler script (the form posts to it)
//   sendmail          the stand-in PHP pipes each mail to
//   router.php        answers only the browser opened with the trial's token
//   mails/            one file per mail, named in arrival order, each of at
//                     most CaptureLimit bytes and one more
//   tmp/              PHP's temporary folder (the hourly limit's state)
//   server.log        what the server writes
// Only site/ is served, and only to requests that carry the trial's token:
// the page's address holds it, and the page sets it as a cookie, so that
// another account on this computer, which can reach 127.0.0.1 as well,
// gets 403 and cannot put mails into the list. The server runs under a small shell guardian that
// ends it and removes the folder when it is told to stop or when this
// process dies, however it dies.

#include "CapturedMail.h"

#include "contactform/core/ContactForm.h"

#include <QObject>
#include <QString>

#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace contactform::trial {

class FormTrial : public QObject {
    Q_OBJECT
public:
    explicit FormTrial(QObject* parent = nullptr);
    // Stops the server and removes the folder.
    ~FormTrial() override;

    // Empty when PHP's command-line program is on the PATH; otherwise the one
    // sentence that says what to install.
    static QString missingPhpText();

    // Builds the form into a new folder and starts the server; a trial that
    // runs is stopped first. The outcome comes as started() or failed().
    // Throws platform::Error when the folder or its files cannot be made.
    void start(const ContactFormSettings& settings);
    // Ends the server and removes the folder; the mails read so far stay
    // listed until the next start, though their texts went with the folder.
    void stop();

    bool isRunning() const { return state_ == State::Running; }
    bool isStarting() const { return state_ == State::Starting; }
    // http://127.0.0.1:<port>/index.html?trial=<token> while running.
    QString pageAddress() const;
    // The cookie (name=value) that lets a request in, as the page sets it.
    QString accessCookie() const;
    QString folder() const { return folder_; }
    // The guardian's process id (the server's process group) while running.
    int serverProcess() const { return pid_; }
    // The mail server that the site sends through (empty: PHP's mail()); the
    // trial catches its mails all the same.
    const QString& mailServer() const { return mailServer_; }
    // What the list shows of each mail; its text is read when it is shown
    // (ShowCapturedMail).
    const std::vector<ListedMail>& mails() const { return mails_; }

    // How long the server may take to start before the trial gives up.
    static constexpr int StartLimitMs = 15000;

signals:
    void started(const QString& pageAddress);
    void failed(const QString& text);
    void mailArrived(int index);
    // A trial that was starting or running has been stopped.
    void stopped();

private:
    enum class State { Idle, Starting, Running };

    void launch();
    void checkStart();
    void readNewMails();
    QString logText() const;
    void fail(const QString& text);
    void cleanUp();

    State state_ = State::Idle;
    QString folder_;
    QString mailServer_;
    QString token_;
    int pid_ = -1;
    int port_ = 0;
    int attempts_ = 0;
    uint32_t startedAt_ = 0;
    QTimer* startPoll_ = nullptr;
    QTimer* mailPoll_ = nullptr;            // for folders whose changes the watcher misses
    QFileSystemWatcher* watcher_ = nullptr; // made when a trial first runs: most starts try nothing
    std::vector<ListedMail> mails_;
    QStringList seen_;
};

} // namespace contactform::trial
