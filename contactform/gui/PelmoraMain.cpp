// Pelmora: builds a contact form for a web page and its mail-handler script.
//
// Started with one picture file as its argument, it stores the picture as its
// banner and restarts itself through a swap copy; see gui/ and exestore/gui/. The
// process-test hooks (SITEKIT_REPORT, SITEKIT_EXIT_AFTER_SHOW,
// SITEKIT_EXIT_AFTER_MS) are described in gui/ProgramStart.h.

#include "contactform/gui/Program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // First, so that the protocol's waits can dispatch events.
    QApplication app(argc, argv);
    if (const auto ended = sitekit::gui::StartProgram(argc, argv, contactform::Pelmora))
        return *ended;
    return contactform::RunProgram();
}
