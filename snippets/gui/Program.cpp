#include "Program.h"

#include "SourceCodeWindow.h"
#include "Unit2.h"

#include "exestore/gui/ProgramIcon.h"
#include "exestore/gui/ProgramStart.h"
#include "platform/Services.h"

#include <QApplication>

namespace snippets {

bool RunStartup(int argc, char** argv)
{
    exestore::gui::InstallProcessTestHooks();
    return exestore::gui::RunStartupProtocolShowingErrors(argc, argv, QStringLiteral("Ombrisk"));
}

void SetUpApplication()
{
    // Fusion draws every control flat and plain, the same on every desktop.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The application name, not the display name: on X11 Qt appends an
    // explicit display name to every window's caption.
    QApplication::setApplicationName(QStringLiteral("Ombrisk"));
    exestore::gui::UseDesktopIdentity(QStringLiteral("org.sitekit.ombrisk"));
}

int RunProgram()
{
    TForm2 form2; // FormCreate runs here
    TForm4 form4;
    form2.setSourceCodeWindow(&form4);

    // The start-up protocol may have asked the program to end: the windows
    // exist, as they would, but no event is handled.
    if (platform::services().quitRequested())
        return 0;

    form2.show();
    exestore::gui::MainWindowShown(form2, form2.linkAddress());
    return QApplication::exec();
}

} // namespace snippets
