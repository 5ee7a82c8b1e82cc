// Ombrisk: a catalogue of ten web page snippets.

#include "snippets/gui/Program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The executable store's start-up protocol will run here, before anything else.
    QApplication app(argc, argv);
    snippets::SetUpApplication();
    return snippets::RunProgram();
}
