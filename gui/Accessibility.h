// SPDX-License-Identifier: MIT
#pragma once
// What both programs add to Qt's own keyboard and screen-reader support, set
// up once for the application by SetUpApplication:
// - Combo boxes are named by their label. On Linux Qt gives a combo box its
//   current value as its name, so a screen reader reads "true" where the
//   label says "AutoClose:"; here the name is the label's (or the accessible
//   name set), the value stays the current entry.
// - The entries of an exclusive group of captions (a menu of ClickableLabel)
//   are radio buttons, the checked one checked and selected; Qt would make
//   them check boxes.
// - Return and Enter on a focused push button click it, in every window, as
//   Space does; dialogs keep their own default-button handling.

class QWidget;

namespace sitekit::gui {

void InstallKeyboardAndReaderSupport();

// Escape closes the window, unless a control of it takes the key (as an edit
// in place does to cancel): for secondary windows; dialogs close on it anyway.
void CloseOnEscape(QWidget& window);

} // namespace sitekit::gui
