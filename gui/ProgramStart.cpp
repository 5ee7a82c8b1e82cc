// SPDX-License-Identifier: MIT
#include "ProgramStart.h"

#include "FirstFrame.h"
#include "ProgramIcon.h"
#include "ProgramStyle.h"

#include "exestore/store/StartupProtocol.h"
#include "platform/Dialogs.h"
#include "platform/Services.h"
#include "translations/Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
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

#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace sitekit::gui {

namespace {

QByteArray reportFile()
{
    return qgetenv("SITEKIT_REPORT");
}

// One line per event, written at once, so that the processes of a swap chain
// can share one file.
void appendReport(QJsonObject line)
{
    const QByteArray file = reportFile();
    if (file.isEmpty())
        return;
    line.insert(QStringLiteral("program"),
                QString::fromStdString(platform::fileNameOf(platform::services().executablePath())));
    line.insert(QStringLiteral("pid"), static_cast<qint64>(::getpid()));
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    const int fd = ::open(file.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] const auto written = ::write(fd, text.constData(), static_cast<size_t>(text.size()));
    ::close(fd);
}

// What the start-up protocol has to tell once the main window shows.
QString& startupNotice()
{
    static QString notice;
    return notice;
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

// Records every message box as it comes up and answers it with OK.
class BoxRecorder : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                appendReport({{QStringLiteral("event"), QStringLiteral("box")},
                              {QStringLiteral("title"), box->windowTitle()},
                              {QStringLiteral("text"), box->text()},
                              {QStringLiteral("buttons"), buttonTexts(*box)}});
                QPointer<QMessageBox> shown = box;
                QTimer::singleShot(0, box, [shown] {
                    if (shown)
                        shown->accept();
                });
            } else if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isModal()) {
                // Any other modal dialog (a file dialog, an input box) is
                // recorded and cancelled.
                appendReport({{QStringLiteral("event"), QStringLiteral("dialog")},
                              {QStringLiteral("title"), dialog->windowTitle()},
                              {QStringLiteral("buttons"), buttonTexts(*dialog)}});
                QPointer<QDialog> shown = dialog;
                QTimer::singleShot(0, dialog, [shown] {
                    if (shown)
                        shown->reject();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Workaround: Qt's X11 plug-in has no call that names a window's class
// (WM_CLASS), by which docks and the start-up notice find the desktop entry
// (StartupWMClass). It takes the instance part from RESOURCE_NAME when the
// first window is made (the class part is the application name, which a
// branding changes), so the program sets it to its desktop id until then, and
// the programs it starts later do not inherit it.
bool& resourceNameSet()
{
    static bool set = false;
    return set;
}

void nameWindowClass(const QString& desktopId)
{
    if (qEnvironmentVariableIsSet("RESOURCE_NAME"))
        return;
    qputenv("RESOURCE_NAME", desktopId.toUtf8());
    resourceNameSet() = true;
}

void windowClassNamed()
{
    if (std::exchange(resourceNameSet(), false))
        qunsetenv("RESOURCE_NAME");
}

} // namespace

std::optional<int> StartProgram(int argc, char** argv, const ProgramIdentity& program)
{
    sitekit::InstallTranslations();
    InstallProcessTestHooks();
    if (!RunStartupProtocolShowingErrors(argc, argv, program.name))
        return 1;
    // A process that only passes the program on builds no window: nobody
    // would see it, and the next process of the chain is starting meanwhile.
    if (platform::services().quitRequested())
        return 0;
    SetUpApplication(program);
    return std::nullopt;
}

void SetUpApplication(const ProgramIdentity& program)
{
    QApplication::setStyle(new ProgramStyle);
    // The application name, not the display name: on X11 Qt appends an
    // explicit display name to every window's caption.
    QApplication::setApplicationName(program.name);
    // Before the first control exists: a line edit lays its text out in the
    // application's font while it is being made, before it takes the font of
    // its window, so another default would load a font no window shows.
    if (program.designFont)
        QApplication::setFont(program.designFont());
    UseDesktopIdentity(program.desktopId);
    nameWindowClass(program.desktopId);
}

int RunMainWindow(QWidget& mainWindow, const QString& linkAddress)
{
    if (platform::services().quitRequested())
        return 0;
    mainWindow.show();
    windowClassNamed();
    MainWindowShown(mainWindow, linkAddress);
    return QApplication::exec();
}

bool RunStartupProtocolShowingErrors(int argc, char** argv, const QString& programName)
{
    try {
        startupNotice() = QString::fromStdString(exestore::RunStartupProtocol(argc, argv));
        return true;
    } catch (const platform::Error& e) {
        QCoreApplication::setApplicationName(programName);
        platform::dialogs::showApplicationError(nullptr, QString::fromUtf8(e.what()));
        return false;
    }
}

void InstallProcessTestHooks()
{
    if (!reportFile().isEmpty())
        QCoreApplication::instance()->installEventFilter(new BoxRecorder(QCoreApplication::instance()));
}

void MainWindowShown(QWidget& window, const QString& linkAddress)
{
    if (const QString notice = std::exchange(startupNotice(), QString()); !notice.isEmpty()) {
        QPointer<QWidget> shown = &window;
        QTimer::singleShot(0, &window, [shown, notice] {
            if (shown)
                platform::dialogs::showApplicationError(shown, notice);
        });
    }
    if (!reportFile().isEmpty()) {
        QJsonObject line{
            {QStringLiteral("event"), QStringLiteral("shown")},
            {QStringLiteral("title"), QGuiApplication::applicationDisplayName()},
            {QStringLiteral("caption"), window.windowTitle()},
            {QStringLiteral("linkAddress"), linkAddress},
            {QStringLiteral("arguments"), QJsonArray::fromStringList(QCoreApplication::arguments().mid(1))}};
        QJsonArray iconSizes;
        for (const QSize& size : window.windowIcon().availableSizes())
            iconSizes.append(size.width());
        line.insert(QStringLiteral("iconSizes"), iconSizes);
        QJsonArray buttons;
        for (const auto* button : window.findChildren<QAbstractButton*>())
            buttons.append(button->text());
        line.insert(QStringLiteral("buttons"), buttons);
        if (auto* link = window.findChild<QLabel*>(QStringLiteral("lblTextLink")))
            line.insert(QStringLiteral("linkCaption"), link->text());
        if (auto* heading = window.findChild<QLabel*>(QStringLiteral("Label56")))
            line.insert(QStringLiteral("heading"), heading->text());
        if (auto* banner = window.findChild<QLabel*>(QStringLiteral("imgSBIMG"))) {
            const QPixmap picture = banner->pixmap();
            line.insert(QStringLiteral("banner"), sizeText(picture.isNull() ? QSize(0, 0) : picture.size()));
            line.insert(QStringLiteral("bannerArea"), sizeText(banner->size()));
            line.insert(QStringLiteral("bannerScaled"), banner->hasScaledContents());
        }
        appendReport(line);
    }
    if (const QString name = qEnvironmentVariable("SITEKIT_CLICK"); !name.isEmpty()) {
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
