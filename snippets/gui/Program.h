// SPDX-License-Identifier: MIT
#pragma once
// Ombrisk's start sequence, the shared part of which is gui/'s
// StartProgram: after it, the main window (its creation applies the
// branding; it makes the source code window when the first snippet goes
// there), then the event loop until the main window closes.

#include "gui/ProgramStart.h"

namespace snippets {

extern const sitekit::gui::ProgramIdentity Ombrisk;

// Sets the application's look and title, as the program does.
void SetUpApplication();

// Creates the windows and runs them; returns the program's exit status.
int RunProgram();

} // namespace snippets
