// SPDX-License-Identifier: MIT
// Pelmora: builds a contact form for a web page and its mail-handler script.
//
// Started with one picture file as its argument, it stores the picture as its
// banner and restarts itself through a swap copy; see gui/ and exestore/store/.
// The process tests start a twin of it with their hooks (gui/StartObserver.h).

#include "contactform/gui/Program.h"
#include "platform/ProgramInfo.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr platform::ProgramInfo kInfo{"pelmora", R"(Usage: pelmora [PICTURE]
Builds a contact form for a web page: the HTML form to paste into the page
and the PHP script that mails what visitors post to one address, or to the
recipient the visitor picks from a list.

  PICTURE     a JPEG picture to store as the program's banner; the program
              then starts again and shows it (an installed program keeps it
              in the user's own copy of the program)
  --help      print this help and exit
  --version   print the version and exit

pelmora-cli builds the same form without the window; see pelmora-cli(1).
)"};

} // namespace

int main(int argc, char** argv)
{
    if (const auto answered = platform::AnswerHelpOrVersion(argc, argv, kInfo, stdout))
        return *answered;
    // First, so that the protocol's waits can dispatch events.
    QApplication app(argc, argv);
    if (const auto ended = sitekit::gui::StartProgram(argc, argv, contactform::Pelmora))
        return *ended;
    return contactform::RunProgram();
}
