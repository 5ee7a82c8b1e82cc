// Ombrisk: a catalogue of ten web page snippets.

#include "snippets/gui/Program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // First, so that the start-up protocol's waits can dispatch events.
    QApplication app(argc, argv);
    if (const auto ended = sitekit::gui::StartProgram(argc, argv, snippets::Ombrisk))
        return *ended;
    return snippets::RunProgram();
}
