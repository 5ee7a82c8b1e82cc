// SPDX-License-Identifier: MIT
#pragma once
// "Spam guard…": the guard's settings (signed tokens with a proof of work,
// the wait, the origins whose pages may post) and the link limit.

#include "contactform/core/ContactForm.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;

namespace contactform {

namespace Ui {
class SpamGuardDialog;
}

class SpamGuardDialog : public QDialog {
    Q_OBJECT
public:
    SpamGuardDialog(const ContactFormSettings& settings, QWidget* parent = nullptr);
    ~SpamGuardDialog() override;

    // The settings given, with the dialog's values.
    ContactFormSettings settings() const;
    // What the build would refuse in the dialog's values, in words; empty
    // when they are fine.
    QString problem() const;
    // OK: refuses a value the build would refuse, saying why in the dialog.
    void accept() override;

    QCheckBox* guardBox() const;
    QSpinBox* secondsBox() const;
    QSpinBox* workBox() const;
    QPlainTextEdit* originsBox() const;
    QCheckBox* linkLimitBox() const;
    QSpinBox* linksBox() const;
    QLabel* problemLabel() const;

private:
    void enableControls();

    std::unique_ptr<Ui::SpamGuardDialog> ui;
    ContactFormSettings base_;
};

} // namespace contactform
