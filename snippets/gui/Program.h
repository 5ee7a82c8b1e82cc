#pragma once
// Ombrisk's start sequence after the application object exists: the main
// window (its creation applies the branding), the source code window hidden,
// then the event loop until the main window closes.

namespace snippets {

// Runs the start-up protocol; false when it failed and its error box has been
// shown (the program then ends with a non-zero status). Call right after
// QApplication exists.
bool RunStartup(int argc, char** argv);

// Sets the application's look and title.
void SetUpApplication();

// Returns the program's exit status.
int RunProgram();

} // namespace snippets
