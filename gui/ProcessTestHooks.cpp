// SPDX-License-Identifier: MIT
#include "ProcessTestHooks.h"

#include "FirstFrame.h"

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

namespace sitekit::gui {

namespace {

// Shared by reporting() and report(), so the check and the write always look at the same variable.
constexpr char reportVariable[] = "SITEKIT_REPORT";

// A variable that is set but empty counts as off, just as AppendReportLine treats it.
bool reporting()
{
    return !qgetenv(reportVariable).isEmpty();
}

// A start-up event, with the process that saw it.
void report(QJsonObject line)
{
    line.insert(QStringLiteral("program"),
                sitekit::text::toQString(platform::fileNameOf(platform::services().executablePath())));
    line.insert(QStringLiteral("pid"), static_cast<qint64>(::getpid()));
    AppendReportLine(reportVariable, line);
}

// A size 640 wide and 80 high gives "640x80".
QString sizeText(const QSize& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Searches the dialog's children at every depth, but finds only buttons held by a
// QDialogButtonBox; a dialog without one gives an empty array.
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
    // The Show event arrives while the dialog is still coming up, so the answer waits for the next
    // pass of the event loop. With the dialog as context, the timer is dropped if the dialog is
    // destroyed first.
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
    // Installed on the application object, this sees the events of all objects in the main thread,
    // hence the cheap type test first. It only watches: the event still reaches its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            // Must be tested before QDialog: a message box is a QDialog too, and would otherwise
            // be rejected instead of accepted.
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
                // Dialogs that are not modal get neither a line nor an answer.
                answerOnceShown(dialog, &QDialog::reject);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// A file that cannot be opened is passed over silently, so reporting never stops the program.
void AppendReportLine(const char* variable, const QJsonObject& line)
{
    const QByteArray file = qgetenv(variable);
    if (file.isEmpty())
        return;
    // The newline joins the buffer here so that line and ending go out in the same write.
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    // O_APPEND puts each write at the file's current end, even when another process has written
    // since the open. O_CLOEXEC keeps the descriptor out of programs executed meanwhile.
    const int fd = ::open(file.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] const auto written = ::write(fd, text.constData(), static_cast<size_t>(text.size()));
    ::close(fd);
}

// The variable is read once here; setting it later installs no recorder. The application owns the
// recorder, as its parent.
void InstallProcessTestHooks()
{
    if (reporting())
        QCoreApplication::instance()->installEventFilter(new BoxRecorder(QCoreApplication::instance()));
}

void MainWindowShownToTests(QWidget& window, const ReportedWindow& shown)
{
    const QString clicked = qEnvironmentVariable("SITEKIT_CLICK");
    if ((reporting() || !clicked.isEmpty()) && shown.makeAllControls)
        shown.makeAllControls();
    if (reporting()) {
        QJsonObject line{
            {QStringLiteral("event"), QStringLiteral("shown")},
            {QStringLiteral("title"), QGuiApplication::applicationDisplayName()},
            {QStringLiteral("caption"), window.windowTitle()},
            {QStringLiteral("linkAddress"), shown.linkAddress},
            {QStringLiteral("arguments"), QJsonArray::fromStringList(QCoreApplication::arguments().mid(1))}};
        QJsonArray iconSizes;
        for (const QSize& size : window.windowIcon().availableSizes())
            iconSizes.append(size.width());
        line.insert(QStringLiteral("iconSizes"), iconSizes);
        QJsonArray buttons;
        for (const auto* button : window.findChildren<QAbstractButton*>())
            buttons.append(button->text());
        line.insert(QStringLiteral("buttons"), buttons);
        if (shown.link)
            line.insert(QStringLiteral("linkCaption"), shown.link->text());
        if (shown.heading)
            line.insert(QStringLiteral("heading"), shown.heading->text());
        if (shown.banner) {
            const QPixmap picture = shown.banner->pixmap();
            line.insert(QStringLiteral("banner"), sizeText(picture.isNull() ? QSize(0, 0) : picture.size()));
            line.insert(QStringLiteral("bannerArea"), sizeText(shown.banner->size()));
            line.insert(QStringLiteral("bannerScaled"), shown.banner->hasScaledContents());
        }
        report(line);
    }
    // Names separated by commas are clicked in turn (a radio button, then
    // the button it enables).
    for (const QString& name : clicked.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (auto* button = window.findChild<QAbstractButton*>(name))
            button->click();
    }
    if (qEnvironmentVariableIntValue("SITEKIT_EXIT_AFTER_SHOW") == 1)
        EndAfterFirstFrame(window);
    bool ok = false;
    const int afterMs = qEnvironmentVariableIntValue("SITEKIT_EXIT_AFTER_MS", &ok);
    if (ok && afterMs >= 0)
        QTimer::singleShot(afterMs, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

} // namespace sitekit::gui
