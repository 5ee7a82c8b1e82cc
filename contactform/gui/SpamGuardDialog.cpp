// SPDX-License-Identifier: MIT
#include "SpamGuardDialog.h"

#include "FieldControls.h"
#include "ui_SpamGuardDialog.h"

#include "contactform/core/SettingsFields.h"
#include "text/QtText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace contactform {

using sitekit::text::toQString;

// Edits the spam guard's fields and the link limit on top of a kept copy of the settings. The
// constructor fills the controls from the settings given, and settings() builds a fresh result
// from that copy and the controls at each call. OK runs problem() over that result and closes the
// dialog only if no origin is refused; otherwise the reason appears in a label and the dialog
// stays open.
SpamGuardDialog::SpamGuardDialog(const ContactFormSettings& settings, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::SpamGuardDialog>())
    , base_(settings)
{
    ui->setupUi(this);
    // The ranges come before the values, since a spin box clamps what it is given to its current
    // range.
    ui->SpinSpamGuardSeconds->setRange(0, LongestSpamGuardWait);
    ui->SpinSpamGuardWork->setRange(0, LargestSpamGuardWork);
    auto* origins = ui->EditAllowedOrigins;
    origins->setFixedHeight(origins->fontMetrics().lineSpacing() * 4 + 12);
    ui->LabelProblem->setVisible(false);

    // The fields of the table; by hand the link limit, off unless its check
    // box is ticked (2 links offered then).
    ShowFields(*this, WindowPlace::SpamGuardDialog, settings);
    // A negative MaxLinks means no limit, while 0 is a real limit: -1 shows an unticked box with 2
    // on offer, 0 a ticked box with 0.
    ui->CheckLimitLinks->setChecked(settings.MaxLinks >= 0);
    ui->SpinMaxLinks->setValue(settings.MaxLinks >= 0 ? settings.MaxLinks : 2);

    connect(ui->ButtonBox, &QDialogButtonBox::accepted, this, &SpamGuardDialog::accept);
    connect(ui->ButtonBox, &QDialogButtonBox::rejected, this, &SpamGuardDialog::reject);
    connect(ui->CheckSpamGuard, &QCheckBox::toggled, this, &SpamGuardDialog::enableControls);
    connect(ui->CheckLimitLinks, &QCheckBox::toggled, this, &SpamGuardDialog::enableControls);
    // toggled fires only on a change, so the starting state needs this call.
    enableControls();
}

SpamGuardDialog::~SpamGuardDialog() = default;

QCheckBox* SpamGuardDialog::guardBox() const
{
    return ui->CheckSpamGuard;
}

QSpinBox* SpamGuardDialog::secondsBox() const
{
    return ui->SpinSpamGuardSeconds;
}

QSpinBox* SpamGuardDialog::workBox() const
{
    return ui->SpinSpamGuardWork;
}

QPlainTextEdit* SpamGuardDialog::originsBox() const
{
    return ui->EditAllowedOrigins;
}

QCheckBox* SpamGuardDialog::linkLimitBox() const
{
    return ui->CheckLimitLinks;
}

QSpinBox* SpamGuardDialog::linksBox() const
{
    return ui->SpinMaxLinks;
}

QLabel* SpamGuardDialog::problemLabel() const
{
    return ui->LabelProblem;
}

// Disabling a control keeps its value, so unticking a box and ticking it again brings back what
// was entered.
void SpamGuardDialog::enableControls()
{
    const bool guard = ui->CheckSpamGuard->isChecked();
    ui->SpinSpamGuardSeconds->setEnabled(guard);
    ui->SpinSpamGuardWork->setEnabled(guard);
    ui->EditAllowedOrigins->setEnabled(guard);
    ui->SpinMaxLinks->setEnabled(ui->CheckLimitLinks->isChecked());
}

ContactFormSettings SpamGuardDialog::settings() const
{
    ContactFormSettings settings = base_;
    ReadFields(*this, WindowPlace::SpamGuardDialog, settings);
    // An unticked box gives -1 whatever number the disabled spin box still holds.
    settings.MaxLinks = ui->CheckLimitLinks->isChecked() ? ui->SpinMaxLinks->value() : -1;
    return settings;
}

// Reports only the first refused origin, counted from 1: if the second entry is the first to fail,
// the text begins "Site 2".
QString SpamGuardDialog::problem() const
{
    const auto origins = settings().AllowedOrigins;
    for (size_t i = 0; i < origins.size(); ++i) {
        if (auto problem = CheckAllowedOrigin(origins[i]))
            return tr("Site %1 %2").arg(i + 1).arg(toQString(*problem));
    }
    return {};
}

void SpamGuardDialog::accept()
{
    const QString text = problem();
    ui->LabelProblem->setText(text);
    ui->LabelProblem->setVisible(!text.isEmpty());
    if (!text.isEmpty()) {
        // Origins are all that problem() checks, so the focus goes to their box.
        ui->EditAllowedOrigins->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace contactform
