// SPDX-License-Identifier: MIT
#pragma once
// The start of both programs around their windows: the start-up protocol with
// its error box, the look and title, the main window and the event loop. It
// tells the process's observer (StartObserver.h) of each step.

#include <QString>

#include <optional>

class QFont;
class QWidget;

namespace sitekit::gui {

// What sets one program apart at start.
struct ProgramIdentity {
    QString name;      // the application title until a branding gives one: "Pelmora"
    QString desktopId; // its desktop entry and icon: "org.sitekit.pelmora"
    // The font its windows were designed in, made the font of all its windows;
    // none keeps Qt's default.
    QFont (*designFont)() = nullptr;
};

// The start of either program, right after the application object exists
// (so that the protocol's waits can dispatch events), in this order: the
// observer is told of the application, the start-up protocol runs, then
// SetUpApplication. Returns the exit status when the program ends here,
// before any window is built: 1 when the protocol failed (its error box has
// been shown), 0 when it asked the program to end (the swap copy has put
// itself in place, or the per-user copy was started). Nothing when the
// program goes on to its windows.
std::optional<int> StartProgram(int argc, char** argv, const ProgramIdentity& program);

// The look and the title of the program's windows; the widget tests set up
// their application with it too.
void SetUpApplication(const ProgramIdentity& program);

// Shows the main window, created after StartProgram, and runs the event loop
// until it closes; returns the exit status. When the program was asked to
// end while its windows were built, returns 0 at once: no event is handled.
// The observer is told of the window once it is shown.
int RunMainWindow(QWidget& mainWindow);

// Runs the start-up protocol. When it fails (the per-user copy or the
// swapped-in executable cannot be written), shows its message in an error box
// titled with the program's name and returns false: the program then ends
// with a non-zero status and nothing else runs.
bool RunStartupProtocolShowingErrors(int argc, char** argv, const QString& programName);

} // namespace sitekit::gui
