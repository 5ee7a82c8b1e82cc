#pragma once
// The settings file of pelmora-cli: the window's settings as JSON.
//
//   { "mode": "single" | "list", "singleAddress": "...",
//     "recipients": [ { "name": "...", "address": "..." }, ... ],
//     "validate": { "name": true, "email": true, "subject": true, "message": true },
//     "subjectPrefix": "..." }
//
// Every key may be left out; it then keeps the value it had.

#include "contactform/core/ContactForm.h"

#include <string>

namespace contactform::cli {

// Reads the file over `settings`. Throws platform::Error naming the file and
// the problem (unreadable, not JSON, a key of the wrong type, an unknown key
// or mode); `settings` is then left as it was.
void ReadSettingsFile(const std::string& path, ContactFormSettings& settings);

} // namespace contactform::cli
