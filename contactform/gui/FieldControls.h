// SPDX-License-Identifier: MIT
#pragma once
// The window's side of the table of settings fields: each row placed on a
// page or in a dialog names its control, which is found by that name under
// the page or dialog and shows and gives the row's value by the row's kind
// and the control's type (a line edit's text, a check box's or radio
// button's tick, a spin box's number, a combo box's item named as the
// choice, a plain text box's lines for a list). A control the table names
// but the window lacks, or one of a type that cannot hold the row's kind, is
// a fault of the program: std::logic_error.
//
// Rows marked ControlByHand are left to their page or dialog.

#include "contactform/core/ContactForm.h"
#include "contactform/core/SettingsFields.h"

#include <vector>

class QWidget;

namespace contactform {

// The rows at `place` whose control shows a plain value, in the table's order.
std::vector<const SettingsField*> PlainFields(WindowPlace place);

// The row's control under `root`.
QWidget& FieldControl(const QWidget& root, const SettingsField& field);

// One row's value shown on its control under `root`, and taken from it.
void ShowField(const QWidget& root, const SettingsField& field, const ContactFormSettings& settings);
void ReadField(const QWidget& root, const SettingsField& field, ContactFormSettings& into);

// Shows the plain fields of `place` on their controls under `root`.
void ShowFields(const QWidget& root, WindowPlace place, const ContactFormSettings& settings);
// Puts the values of those controls into `into`, leaving the rest of it alone.
void ReadFields(const QWidget& root, WindowPlace place, ContactFormSettings& into);

} // namespace contactform
