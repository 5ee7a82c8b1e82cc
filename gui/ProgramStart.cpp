// SPDX-License-Identifier: MIT
#include "ProgramStart.h"

#include "Accessibility.h"
#include "ProgramIcon.h"
#include "ProgramStyle.h"
#include "StartObserver.h"

#include "exestore/store/StartupProtocol.h"
#include "gui/Dialogs.h"
#include "platform/Services.h"
#include "text/QtText.h"
#include "translations/Translations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace sitekit::gui {

namespace {

// What the start-up protocol has to tell once the main window shows.
QString& startupNotice()
{
    static QString notice;
    return notice;
}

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
    startObserver().applicationMade();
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
    InstallKeyboardAndReaderSupport();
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

int RunMainWindow(QWidget& mainWindow)
{
    if (platform::services().quitRequested())
        return 0;
    mainWindow.show();
    windowClassNamed();
    // A message of the start-up protocol comes up over the shown window.
    if (const QString notice = std::exchange(startupNotice(), QString()); !notice.isEmpty()) {
        QPointer<QWidget> window = &mainWindow;
        QTimer::singleShot(0, &mainWindow, [window, notice] {
            if (window)
                sitekit::gui::dialogs::showError(window, notice);
        });
    }
    startObserver().mainWindowShown(mainWindow);
    return QApplication::exec();
}

bool RunStartupProtocolShowingErrors(int argc, char** argv, const QString& programName)
{
    try {
        startupNotice() = sitekit::text::toQString(exestore::RunStartupProtocol(argc, argv));
        return true;
    } catch (const platform::Error& e) {
        QCoreApplication::setApplicationName(programName);
        sitekit::gui::dialogs::showError(nullptr, QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace sitekit::gui
