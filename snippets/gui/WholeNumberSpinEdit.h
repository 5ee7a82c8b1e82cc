// SPDX-License-Identifier: MIT
#pragma once
// The spin edit of the Logo Branding panel: a whole number of any size the
// user types or steps by 1 (arrows, Up/Down keys, wheel). Only an optional
// minus and digits can be typed; a text that is no whole number in the signed
// 32-bit range (empty, "-", too large) reads as 0.

#include <QAbstractSpinBox>

#include <cstdint>

namespace snippets {

class WholeNumberSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText USER true)
public:
    explicit WholeNumberSpinEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // The whole number the text reads as.
    int32_t value() const;

    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    StepEnabled stepEnabled() const override;
};

} // namespace snippets
