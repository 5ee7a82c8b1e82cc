#include "Program.h"

#include "SourceCodeWindow.h"
#include "Unit2.h"

#include "platform/Services.h"

#include <QApplication>

namespace snippets {

void SetUpApplication()
{
    // Fusion draws every control flat and plain, the same on every desktop.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ombrisk"));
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
    return QApplication::exec();
}

} // namespace snippets
