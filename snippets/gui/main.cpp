// Ombrisk: a catalogue of ten web page snippets.

#include "snippets/gui/Program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // First, so that the start-up protocol's waits can dispatch events.
    QApplication app(argc, argv);
    if (!exestore::gui::StartProgram(argc, argv, snippets::Ombrisk))
        return 1;
    return snippets::RunProgram();
}
