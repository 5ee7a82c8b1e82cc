// SPDX-License-Identifier: MIT
// Ombrisk: a catalogue of ten web page snippets.

#include "platform/ProgramInfo.h"
#include "snippets/gui/Program.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr platform::ProgramInfo kInfo{"ombrisk", R"(Usage: ombrisk
A catalogue of ten web page snippets (frame breaking, bookmark link,
tell-a-friend form, set-homepage link, floating logo, frameless pop-up,
browser-specific entry, language redirect, metasearch box, timed pop-up),
each shown as source, copied, saved or previewed in the browser.

  --help      print this help and exit
  --version   print the version and exit

ombrisk-cli writes the same snippets without the window; see ombrisk-cli(1).
)"};

} // namespace

int main(int argc, char** argv)
{
    if (const auto answered = platform::AnswerHelpOrVersion(argc, argv, kInfo, stdout))
        return *answered;
    // First, so that the start-up protocol's waits can dispatch events.
    QApplication app(argc, argv);
    if (const auto ended = sitekit::gui::StartProgram(argc, argv, snippets::Ombrisk))
        return *ended;
    return snippets::RunProgram();
}
