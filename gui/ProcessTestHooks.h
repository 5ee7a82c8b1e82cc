// SPDX-License-Identifier: MIT
#pragma once
// Hooks through which process tests see what the real programs show, driven
// by the environment; without it they do nothing:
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

#include <QString>

#include <functional>

class QAbstractButton;
class QJsonObject;
class QLabel;
class QWidget;

namespace sitekit::gui {

// Appends the line, as compact JSON, to the file the environment variable
// names; nothing when it names none. One write per line, so that several
// processes (a swap chain) can share one file.
void AppendReportLine(const char* variable, const QJsonObject& line);

// What a main window shows that the start-up report tells; each program
// names its own controls, null where it has none.
struct ReportedWindow {
    QString linkAddress;
    const QAbstractButton* link = nullptr;
    const QLabel* heading = nullptr;
    const QLabel* banner = nullptr;
    // Makes the controls a window makes only when first needed, so that the
    // report and SITEKIT_CLICK see every control; empty where all are made.
    std::function<void()> makeAllControls;
};

// Install right after the application object exists.
void InstallProcessTestHooks();
// Call once the main window has been shown.
void MainWindowShownToTests(QWidget& window, const ReportedWindow& shown);

} // namespace sitekit::gui
