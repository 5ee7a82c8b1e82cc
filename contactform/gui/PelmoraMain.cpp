// Pelmora: builds a contact form for a web page and its mail-handler script.
//
// Started with one picture file as its argument, it stores the picture as its
// banner and restarts itself through a swap copy; see exestore/gui. The
// process-test hooks (SITEKIT_REPORT, SITEKIT_EXIT_AFTER_SHOW,
// SITEKIT_EXIT_AFTER_MS) are described in exestore/gui/ProgramStart.h.

#include "Main.h"
#include "RecipientListWindow.h"

#include "exestore/gui/ProgramIcon.h"
#include "exestore/gui/ProgramStart.h"
#include "platform/Services.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char** argv)
{
    // First, so that the protocol's waits can dispatch events.
    QApplication app(argc, argv);
    exestore::gui::InstallProcessTestHooks();
    if (!exestore::gui::RunStartupProtocolShowingErrors(argc, argv, QStringLiteral("Pelmora")))
        return 1;

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(QStringLiteral("Pelmora"));
    exestore::gui::UseDesktopIdentity(QStringLiteral("org.sitekit.pelmora"));

    contactform::TForm1 form1;      // FormCreate runs here
    new contactform::TForm2(form1); // hidden; owned by form1

    // The protocol, or the banner embedding, asked the program to end: the
    // windows exist, but no timer or user event is handled.
    if (platform::services().quitRequested())
        return 0;

    form1.show();
    exestore::gui::MainWindowShown(form1, form1.linkAddress());
    return app.exec();
}
