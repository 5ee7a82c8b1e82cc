// SPDX-License-Identifier: MIT
#include "WholeNumberSpinEdit.h"

#include "snippets/core/Snippets.h"
#include "text/QtText.h"

#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace snippets {

WholeNumberSpinEdit::WholeNumberSpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
}

QString WholeNumberSpinEdit::text() const
{
    return lineEdit()->text();
}

void WholeNumberSpinEdit::setText(const QString& text)
{
    lineEdit()->setText(text);
}

int32_t WholeNumberSpinEdit::value() const
{
    return ReadWholeNumber(sitekit::text::toBytes(text()));
}

void WholeNumberSpinEdit::stepBy(int steps)
{
    // Stepping past either end of the range stops there instead of wrapping
    // round to the other end.
    const long long next = std::clamp<long long>(static_cast<long long>(value()) + steps,
                                                 std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max());
    setText(QString::number(next));
    selectAll();
}

QValidator::State WholeNumberSpinEdit::validate(QString& input, int&) const
{
    // Every prefix of a number is acceptable as it stands ("", "-"): the
    // reading, not the editor, turns what is no number into 0.
    const auto digits = input.startsWith(u'-') ? input.cbegin() + 1 : input.cbegin();
    const bool number = std::all_of(digits, input.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return number ? QValidator::Acceptable : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled WholeNumberSpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

} // namespace snippets
