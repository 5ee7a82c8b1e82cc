// SPDX-License-Identifier: MIT
#pragma once
// Pelmora's start sequence, the shared part of which is gui/'s
// StartProgram: after it, the main window (its creation applies the branding
// and arms the banner embedding), then the event loop until the main window
// closes. The list window is made when it is first asked for.

#include "gui/ProgramStart.h"

namespace contactform {

extern const sitekit::gui::ProgramIdentity Pelmora;

// Sets the application's look and title, as the program does.
void SetUpApplication();

// Creates the windows and runs them; returns the program's exit status.
int RunProgram();

} // namespace contactform
