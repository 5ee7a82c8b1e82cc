#pragma once
// Ombrisk's start sequence after the application object exists: the main
// window (its creation applies the branding), the source code window hidden,
// then the event loop until the main window closes.

namespace snippets {

// Sets the application's look and title; call right after QApplication exists.
void SetUpApplication();

// Returns the program's exit status.
int RunProgram();

} // namespace snippets
