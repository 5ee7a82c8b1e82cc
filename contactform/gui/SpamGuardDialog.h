// SPDX-License-Identifier: MIT
#pragma once
// "Spam guard…": the guard's settings (signed tokens with a proof of work,
// the wait, the origins whose pages may post) and the link limit.

#include "contactform/core/ContactForm.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;

namespace contactform {

class SpamGuardDialog : public QDialog {
    Q_OBJECT
public:
    SpamGuardDialog(const ContactFormSettings& settings, QWidget* parent = nullptr);

    // The settings given, with the dialog's values.
    ContactFormSettings settings() const;
    // What the build would refuse in the dialog's values, in words; empty
    // when they are fine.
    QString problem() const;
    // OK: refuses a value the build would refuse, saying why in the dialog.
    void accept() override;

    QCheckBox* guardBox() const { return guard_; }
    QSpinBox* secondsBox() const { return seconds_; }
    QSpinBox* workBox() const { return work_; }
    QPlainTextEdit* originsBox() const { return origins_; }
    QCheckBox* linkLimitBox() const { return limitLinks_; }
    QSpinBox* linksBox() const { return links_; }
    QLabel* problemLabel() const { return problem_; }

private:
    void enableControls();

    ContactFormSettings base_;
    QCheckBox* guard_;
    QSpinBox* seconds_;
    QSpinBox* work_;
    QPlainTextEdit* origins_;
    QCheckBox* limitLinks_;
    QSpinBox* links_;
    QLabel* problem_;
};

} // namespace contactform
