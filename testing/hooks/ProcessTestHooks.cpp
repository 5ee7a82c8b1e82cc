// SPDX-License-Identifier: MIT
// The process tests' observer of the programs (gui/StartObserver.h), linked
// only into the test build's twins of the programs (SITEKIT_TEST_HOOKS), where
// it is set before main() runs. Driven by the environment; without it it
// does nothing:
//   SITEKIT_REPORT=<file>          appends one JSON line when the main window is
//                                  first shown (title, caption, link, banner,
//                                  heading, arguments, icon sizes, button texts) and
//                                  one for every message box, which is then answered
//                                  with OK so that nothing waits for a user, and
//                                  one for every other modal dialog, which is
//                                  cancelled (both with their buttons' texts)
//   SITEKIT_CLICK=<name>[,<name>]  clicks the main window's buttons of those object
//                                  names in turn once the window is shown
//   SITEKIT_EXIT_AFTER_SHOW=1      ends the program once its window's first frame is drawn,
//                                  printing "first frame <monotonic ns>" on stdout
//   SITEKIT_EXIT_AFTER_MS=<n>      ends it n milliseconds after the window is shown
//   SITEKIT_USER_ROOT=<folder>     the per-user root in place of $XDG_DATA_HOME
// and, in Pelmora, of "Try the form":
//   SITEKIT_TRY_FORM=1             presses "Try the form" once the event loop runs
//   SITEKIT_TRIAL_REPORT=<file>    appends one JSON line per event:
//                                  {"event":"started","address","folder","server"},
//                                  {"event":"mail","to","subject"} as the window lists it,
//                                  {"event":"failed","text"}, {"event":"stopped"}
//   SITEKIT_TRIAL_CLOSE_AFTER=<n>  closes "Mails sent by the form" once it lists n mails
// With SITEKIT_REPORT or SITEKIT_CLICK, the main window first makes every page
// it otherwise makes when first shown, so that both see every control.

#include "gui/StartObserver.h"
#include "testing/hooks/FirstFrame.h"

#include "platform/Paths.h"
#include "platform/Services.h"
#include "text/QtText.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace sitekit::testhooks {

namespace {

constexpr char reportVariable[] = "SITEKIT_REPORT";
constexpr char trialReportVariable[] = "SITEKIT_TRIAL_REPORT";

bool reporting()
{
    return !qgetenv(reportVariable).isEmpty();
}

// Appends the line, as compact JSON, to the file the environment variable
// names; nothing when it names none. One write per line, so that several
// processes (a swap chain) can share one file.
void appendReportLine(const char* variable, const QJsonObject& line)
{
    const QByteArray file = qgetenv(variable);
    if (file.isEmpty())
        return;
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    const int fd = ::open(file.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] const auto written = ::write(fd, text.constData(), static_cast<size_t>(text.size()));
    ::close(fd);
}

// A start-up event, with the process that saw it.
void report(QJsonObject line)
{
    line.insert(QStringLiteral("program"),
                sitekit::text::toQString(platform::fileNameOf(platform::services().executablePath())));
    line.insert(QStringLiteral("pid"), static_cast<qint64>(::getpid()));
    appendReportLine(reportVariable, line);
}

void reportTrial(const QJsonObject& line)
{
    appendReportLine(trialReportVariable, line);
}

QString sizeText(const QSize& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QJsonArray buttonTexts(const QWidget& dialog)
{
    QJsonArray texts;
    for (const auto* buttons : dialog.findChildren<QDialogButtonBox*>())
        for (const auto* button : buttons->buttons())
            texts.append(button->text());
    return texts;
}

// Answers the dialog from the event loop, once it has come up, unless it
// went away before.
void answerOnceShown(QDialog* dialog, void (QDialog::*answer)())
{
    QTimer::singleShot(0, dialog, [shown = QPointer<QDialog>(dialog), answer] {
        if (shown)
            (shown.data()->*answer)();
    });
}

// Records every message box as it comes up and answers it with OK.
class BoxRecorder : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                report({{QStringLiteral("event"), QStringLiteral("box")},
                        {QStringLiteral("title"), box->windowTitle()},
                        {QStringLiteral("text"), box->text()},
                        {QStringLiteral("buttons"), buttonTexts(*box)}});
                answerOnceShown(box, &QDialog::accept);
            } else if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isModal()) {
                // Any other modal dialog (a file dialog, an input box) is
                // recorded and cancelled.
                report({{QStringLiteral("event"), QStringLiteral("dialog")},
                        {QStringLiteral("title"), dialog->windowTitle()},
                        {QStringLiteral("buttons"), buttonTexts(*dialog)}});
                answerOnceShown(dialog, &QDialog::reject);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

class ProcessTestHooks final : public gui::StartObserver {
public:
    void applicationMade() override
    {
        // The platform layer reads the per-user root from $XDG_DATA_HOME;
        // the tests' own variable stands in for it, for this process and the
        // ones it starts.
        if (const QByteArray root = qgetenv("SITEKIT_USER_ROOT"); !root.isEmpty())
            qputenv("XDG_DATA_HOME", root);
        if (reporting())
            QCoreApplication::instance()->installEventFilter(new BoxRecorder(QCoreApplication::instance()));
    }

    void mainWindowMade(QWidget&, const gui::MainWindowView& view) override { view_ = view; }

    void mainWindowShown(QWidget& window) override
    {
        const QString clicked = qEnvironmentVariable("SITEKIT_CLICK");
        if ((reporting() || !clicked.isEmpty()) && view_.makeEveryPage)
            view_.makeEveryPage();
        if (reporting())
            reportShown(window);
        // Names separated by commas are clicked in turn (a radio button, then
        // the button it enables).
        for (const QString& name : clicked.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (auto* button = window.findChild<QAbstractButton*>(name))
                button->click();
        }
        if (qEnvironmentVariableIntValue("SITEKIT_EXIT_AFTER_SHOW") == 1)
            gui::EndAfterFirstFrame(window);
        bool ok = false;
        const int afterMs = qEnvironmentVariableIntValue("SITEKIT_EXIT_AFTER_MS", &ok);
        if (ok && afterMs >= 0)
            QTimer::singleShot(afterMs, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    }

    void trialOffered(QWidget& window, std::function<void()> tryTheForm) override
    {
        if (qEnvironmentVariableIntValue("SITEKIT_TRY_FORM") == 1)
            QTimer::singleShot(0, &window, std::move(tryTheForm));
    }

    void trialStarted(const QString& address, const QString& folder, int server) override
    {
        reportTrial({{"event", "started"}, {"address", address}, {"folder", folder}, {"server", server}});
    }

    void trialFailed(const QString& text) override { reportTrial({{"event", "failed"}, {"text", text}}); }

    void trialStopped() override { reportTrial({{"event", "stopped"}}); }

    void trialMailListed(QWidget& mailsWindow, const QString& to, const QString& subject, int listed) override
    {
        reportTrial({{"event", "mail"}, {"to", to}, {"subject", subject}});
        bool ok = false;
        const int closeAfter = qEnvironmentVariableIntValue("SITEKIT_TRIAL_CLOSE_AFTER", &ok);
        if (ok && listed >= closeAfter)
            QTimer::singleShot(0, &mailsWindow, [window = QPointer<QWidget>(&mailsWindow)] {
                if (window)
                    window->close();
            });
    }

private:
    void reportShown(QWidget& window) const
    {
        QJsonObject line{
            {QStringLiteral("event"), QStringLiteral("shown")},
            {QStringLiteral("title"), QGuiApplication::applicationDisplayName()},
            {QStringLiteral("caption"), window.windowTitle()},
            {QStringLiteral("linkAddress"), view_.linkAddress},
            {QStringLiteral("arguments"), QJsonArray::fromStringList(QCoreApplication::arguments().mid(1))}};
        QJsonArray iconSizes;
        for (const QSize& size : window.windowIcon().availableSizes())
            iconSizes.append(size.width());
        line.insert(QStringLiteral("iconSizes"), iconSizes);
        QJsonArray buttons;
        for (const auto* button : window.findChildren<QAbstractButton*>())
            buttons.append(button->text());
        line.insert(QStringLiteral("buttons"), buttons);
        if (view_.link)
            line.insert(QStringLiteral("linkCaption"), view_.link->text());
        if (view_.heading)
            line.insert(QStringLiteral("heading"), view_.heading->text());
        if (view_.banner) {
            const QPixmap picture = view_.banner->pixmap();
            line.insert(QStringLiteral("banner"), sizeText(picture.isNull() ? QSize(0, 0) : picture.size()));
            line.insert(QStringLiteral("bannerArea"), sizeText(view_.banner->size()));
            line.insert(QStringLiteral("bannerScaled"), view_.banner->hasScaledContents());
        }
        report(line);
    }

    gui::MainWindowView view_;
};

// Set while the program's statics are made, before main() creates the
// application; it lives as long as the process.
[[maybe_unused]] const bool installed = [] {
    static ProcessTestHooks hooks;
    gui::setStartObserver(&hooks);
    return true;
}();

} // namespace

} // namespace sitekit::testhooks
