#pragma once
// The start of both programs around their windows: the start-up protocol with
// its error box, and the hooks through which process tests see what the real
// program shows.

#include <QString>

class QWidget;

namespace exestore::gui {

// Runs the start-up protocol. When it fails (the per-user copy or the
// swapped-in executable cannot be written), shows its message in an error box
// titled with the program's name and returns false: the program then ends
// with a non-zero status and nothing else runs.
bool RunStartupProtocolShowingErrors(int argc, char** argv, const QString& programName);

// Process-test hooks, driven by the environment; without it they do nothing.
//   SITEKIT_REPORT=<file>      appends one JSON line when the main window is
//                              first shown (title, caption, link, banner,
//                              heading, arguments, icon sizes) and one for
//                              every message box, which is then answered
//                              with OK so that nothing waits for a user
//   SITEKIT_EXIT_AFTER_SHOW=1  ends the program as soon as its window is shown
//   SITEKIT_EXIT_AFTER_MS=<n>  ends it n milliseconds after that
// Install right after the application object exists.
void InstallProcessTestHooks();
// Call once the main window has been shown: a message of the start-up
// protocol comes up over it.
void MainWindowShown(QWidget& window, const QString& linkAddress);

} // namespace exestore::gui
