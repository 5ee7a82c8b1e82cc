// SPDX-License-Identifier: MIT
#include "FieldControls.h"

#include "text/QtText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <stdexcept>
#include <string>

namespace contactform {

using sitekit::text::toBytes;
using sitekit::text::toQString;

namespace {

// Show and Read both end here when the control's type cannot hold the row's kind. It never
// returns, so neither needs a result for that case. field.Control is joined to a string and must
// not be null; FieldControl has already refused a row that names no control.
[[noreturn]] void NoPlainControl(const SettingsField& field, const QWidget& control)
{
    throw std::logic_error(std::string("the control ") + field.Control + " (" + control.metaObject()->className()
                           + ") cannot hold the settings field " + field.Key);
}

// A list box: one entry a line, each line ended.
QString ListLines(const std::vector<std::string>& entries)
{
    QString text;
    for (const auto& entry : entries)
        text += toQString(entry) + QLatin1Char('\n');
    return text;
}

// The list box's entries: blank lines and the blanks around an entry do not count.
std::vector<std::string> ListEntries(const QString& text)
{
    std::vector<std::string> entries;
    // Text that ends in a line break splits into one empty piece more, so what ListLines writes
    // comes back unchanged: "a\nb\n" gives "a", "b" and "", and the last is dropped.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (const QString entry = line.trimmed(); !entry.isEmpty())
            entries.push_back(toBytes(entry));
    }
    return entries;
}

// Each case returns once its control has taken the value; a failed cast breaks out of the switch
// to the throw below it. The value is reached through the row's pointer to member, so one case
// serves all rows of its kind.
void Show(QWidget& control, const SettingsField& field, const ContactFormSettings& settings)
{
    switch (field.Kind) {
    case FieldKind::Text:
        if (auto* edit = qobject_cast<QLineEdit*>(&control))
            return edit->setText(toQString(settings.*field.Text));
        break;
    case FieldKind::Flag:
        // A plain push button is a QAbstractButton too, but unless it is checkable it ignores
        // setChecked, and the tick would be lost without a word.
        if (auto* button = qobject_cast<QAbstractButton*>(&control); button && button->isCheckable())
            return button->setChecked(settings.*field.Flag);
        break;
    case FieldKind::Number:
        // A spin box keeps its value within its own range: a number beyond it is shown, and later
        // read back, as the nearest limit.
        if (auto* spin = qobject_cast<QSpinBox*>(&control))
            return spin->setValue(settings.*field.Number);
        break;
    case FieldKind::TextList:
        if (auto* lines = qobject_cast<QPlainTextEdit*>(&control))
            return lines->setPlainText(ListLines(settings.*field.List));
        break;
    case FieldKind::Choice:
        if (auto* combo = qobject_cast<QComboBox*>(&control)) {
            // findText gives -1 for a name no item has. That is refused, as otherwise the box
            // would go on showing another choice and Read would store it.
            if (const int index = combo->findText(toQString(field.ChoiceName(settings))); index >= 0)
                return combo->setCurrentIndex(index);
        }
        break;
    case FieldKind::Recipients:
    case FieldKind::Validate:
        break;
    }
    NoPlainControl(field, control);
}

// The counterpart of Show, with the same pairs of kind and control type; a new kind needs a case
// in both. Only the row's own value in `into` is written.
void Read(const QWidget& control, const SettingsField& field, ContactFormSettings& into)
{
    switch (field.Kind) {
    case FieldKind::Text:
        if (auto* edit = qobject_cast<const QLineEdit*>(&control)) {
            // Rows not marked Trimmed keep their outer blanks, which may be part of the value.
            into.*field.Text = toBytes(field.Trimmed ? edit->text().trimmed() : edit->text());
            return;
        }
        break;
    case FieldKind::Flag:
        if (auto* button = qobject_cast<const QAbstractButton*>(&control); button && button->isCheckable()) {
            into.*field.Flag = button->isChecked();
            return;
        }
        break;
    case FieldKind::Number:
        if (auto* spin = qobject_cast<const QSpinBox*>(&control)) {
            into.*field.Number = spin->value();
            return;
        }
        break;
    case FieldKind::TextList:
        if (auto* lines = qobject_cast<const QPlainTextEdit*>(&control)) {
            into.*field.List = ListEntries(lines->toPlainText());
            return;
        }
        break;
    case FieldKind::Choice:
        // Choose answers whether it took the item's text as one of its choices; a text it does not
        // take ends in the throw, like a wrong control type.
        if (auto* combo = qobject_cast<const QComboBox*>(&control);
            combo && field.Choose(into, toBytes(combo->currentText())))
            return;
        break;
    case FieldKind::Recipients:
    case FieldKind::Validate:
        break;
    }
    NoPlainControl(field, control);
}

} // namespace

std::vector<const SettingsField*> PlainFields(WindowPlace place)
{
    // The pointers lead into the table itself, so they are good only as long as the table is.
    std::vector<const SettingsField*> rows;
    for (const SettingsField& field : SettingsFields())
        if (field.Place == place && field.Control && !field.ControlByHand)
            rows.push_back(&field);
    return rows;
}

QWidget& FieldControl(const QWidget& root, const SettingsField& field)
{
    if (field.Control) {
        // findChild looks through the whole tree below `root`, so a control may sit inside group
        // boxes or other containers.
        if (auto* control = root.findChild<QWidget*>(QString::fromLatin1(field.Control)))
            return *control;
    }
    throw std::logic_error(std::string(root.metaObject()->className()) + " has no control "
                           + (field.Control ? field.Control : "(none named)") + " for the settings field " + field.Key);
}

void ShowField(const QWidget& root, const SettingsField& field, const ContactFormSettings& settings)
{
    Show(FieldControl(root, field), field, settings);
}

void ReadField(const QWidget& root, const SettingsField& field, ContactFormSettings& into)
{
    Read(FieldControl(root, field), field, into);
}

void ShowFields(const QWidget& root, WindowPlace place, const ContactFormSettings& settings)
{
    for (const SettingsField* field : PlainFields(place))
        ShowField(root, *field, settings);
}

void ReadFields(const QWidget& root, WindowPlace place, ContactFormSettings& into)
{
    // A throw part way leaves the rows before it already written to `into`.
    for (const SettingsField* field : PlainFields(place))
        ReadField(root, *field, into);
}

} // namespace contactform
