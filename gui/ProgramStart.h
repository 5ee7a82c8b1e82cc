// SPDX-License-Identifier: MIT
#pragma once
// The start of both programs around their windows: the start-up protocol with
// its error box, and the hooks through which process tests see what the real
// program shows.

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
// process-test hooks, the start-up protocol, then SetUpApplication. Returns
// the exit status when the program ends here, before any window is built:
// 1 when the protocol failed (its error box has been shown), 0 when it asked
// the program to end (the swap copy has put itself in place, or the per-user
// copy was started). Nothing when the program goes on to its windows.
std::optional<int> StartProgram(int argc, char** argv, const ProgramIdentity& program);

// The look and the title of the program's windows; the widget tests set up
// their application with it too.
void SetUpApplication(const ProgramIdentity& program);

// Shows the main window, created after StartProgram, and runs the event loop
// until it closes; returns the exit status. When the program was asked to
// end while its windows were built, returns 0 at once: no event is handled.
int RunMainWindow(QWidget& mainWindow, const QString& linkAddress);

// Runs the start-up protocol. When it fails (the per-user copy or the
// swapped-in executable cannot be written), shows its message in an error box
// titled with the program's name and returns false: the program then ends
// with a non-zero status and nothing else runs.
bool RunStartupProtocolShowingErrors(int argc, char** argv, const QString& programName);

// Process-test hooks, driven by the environment; without it they do nothing.
//   SITEKIT_REPORT=<file>      appends one JSON line when the main window is
//                              first shown (title, caption, link, banner,
//                              heading, arguments, icon sizes, button texts) and one for
//                              every message box, which is then answered
//                              with OK so that nothing waits for a user, and
//                              one for every other modal dialog, which is
//                              cancelled (both with their buttons' texts)
//   SITEKIT_CLICK=<name>       clicks the main window's button of that object
//                              name once the window is shown
//   SITEKIT_EXIT_AFTER_SHOW=1  ends the program once its window's first frame is drawn,
//                              printing "first frame <monotonic ns>" on stdout
//   SITEKIT_EXIT_AFTER_MS=<n>  ends it n milliseconds after that
// Install right after the application object exists.
void InstallProcessTestHooks();
// Call once the main window has been shown: a message of the start-up
// protocol comes up over it.
void MainWindowShown(QWidget& window, const QString& linkAddress);

} // namespace sitekit::gui
