// SPDX-License-Identifier: MIT
#pragma once
// The windows in the user's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG):
// the programs' own texts from the translations built into them, Qt's own
// (the buttons of its dialogs) from Qt's installed translations.

namespace sitekit {

// Call once the application object exists, before the first window is made.
// A language without a translation keeps the English texts.
void InstallTranslations();

} // namespace sitekit
