// Pelmora: builds a contact form for a web page and its mail-handler script.
//
// SITEKIT_EXIT_AFTER_SHOW=1 ends the program as soon as its window has been
// shown (a zero timer after show), so that start-up can be timed from outside.

#include "Main.h"
#include "RecipientListWindow.h"

#include "platform/Services.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The start-up protocol runs here, before any window exists.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(QStringLiteral("pelmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pelmora"));

    contactform::TForm1 form1;
    new contactform::TForm2(form1); // hidden; owned by form1

    if (platform::services().quitRequested())
        return 0;

    form1.show();
    if (qEnvironmentVariableIntValue("SITEKIT_EXIT_AFTER_SHOW") == 1)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
