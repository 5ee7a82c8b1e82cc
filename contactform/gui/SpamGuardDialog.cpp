// SPDX-License-Identifier: MIT
#include "SpamGuardDialog.h"

#include "FieldControls.h"
#include "contactform/core/SettingsFields.h"
#include "text/QtText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace contactform {

using sitekit::text::toQString;

SpamGuardDialog::SpamGuardDialog(const ContactFormSettings& settings, QWidget* parent)
    : QDialog(parent)
    , base_(settings)
{
    setWindowTitle(tr("Spam guard"));
    auto* layout = new QVBoxLayout(this);

    guard_ = new QCheckBox(tr("&Keep robots out: send only what a browser that waited sends"), this);
    guard_->setObjectName(QStringLiteral("CheckSpamGuard"));
    layout->addWidget(guard_);
    auto* note = new QLabel(tr("The form's small script does a short proof of work in the visitor's browser. "
                               "A visitor without it gets the message back to send again; nothing goes to "
                               "any other company."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* form = new QFormLayout;
    seconds_ = new QSpinBox(this);
    seconds_->setRange(0, LongestSpamGuardWait);
    seconds_->setSuffix(tr(" s"));
    seconds_->setObjectName(QStringLiteral("SpinSpamGuardSeconds"));
    auto* secondsLabel = new QLabel(tr("&Wait after the form is loaded:"), this);
    secondsLabel->setBuddy(seconds_);
    form->addRow(secondsLabel, seconds_);

    work_ = new QSpinBox(this);
    work_->setRange(0, LargestSpamGuardWork);
    work_->setSuffix(tr(" bits"));
    work_->setObjectName(QStringLiteral("SpinSpamGuardWork"));
    work_->setToolTip(tr("16 bits take about half a second; each bit more doubles the work."));
    auto* workLabel = new QLabel(tr("&Proof of work:"), this);
    workLabel->setBuddy(work_);
    form->addRow(workLabel, work_);

    origins_ = new QPlainTextEdit(this);
    origins_->setTabChangesFocus(true);
    origins_->setPlaceholderText(tr("https://www.example.com"));
    origins_->setObjectName(QStringLiteral("EditAllowedOrigins"));
    origins_->setFixedHeight(origins_->fontMetrics().lineSpacing() * 4 + 12);
    auto* originsLabel = new QLabel(tr("&Sites whose pages may post,\none a line (empty: the script's own):"), this);
    originsLabel->setBuddy(origins_);
    form->addRow(originsLabel, origins_);
    layout->addLayout(form);

    auto* links = new QHBoxLayout;
    limitLinks_ = new QCheckBox(tr("&Links a message may hold at most:"), this);
    links_ = new QSpinBox(this);
    links_->setObjectName(QStringLiteral("SpinMaxLinks"));
    links_->setRange(0, 10000);
    links_->setAccessibleName(tr("Links a message may hold at most"));
    links->addWidget(limitLinks_);
    links->addWidget(links_);
    links->addStretch();
    layout->addLayout(links);

    problem_ = new QLabel(this);
    problem_->setWordWrap(true);
    problem_->setTextFormat(Qt::PlainText);
    problem_->setVisible(false);
    layout->addWidget(problem_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &SpamGuardDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SpamGuardDialog::reject);
    // The fields of the table; by hand the link limit, off unless its check
    // box is ticked (2 links offered then).
    ShowFields(*this, WindowPlace::SpamGuardDialog, settings);
    limitLinks_->setChecked(settings.MaxLinks >= 0);
    links_->setValue(settings.MaxLinks >= 0 ? settings.MaxLinks : 2);
    connect(guard_, &QCheckBox::toggled, this, &SpamGuardDialog::enableControls);
    connect(limitLinks_, &QCheckBox::toggled, this, &SpamGuardDialog::enableControls);
    enableControls();
}

void SpamGuardDialog::enableControls()
{
    seconds_->setEnabled(guard_->isChecked());
    work_->setEnabled(guard_->isChecked());
    origins_->setEnabled(guard_->isChecked());
    links_->setEnabled(limitLinks_->isChecked());
}

ContactFormSettings SpamGuardDialog::settings() const
{
    ContactFormSettings settings = base_;
    ReadFields(*this, WindowPlace::SpamGuardDialog, settings);
    settings.MaxLinks = limitLinks_->isChecked() ? links_->value() : -1;
    return settings;
}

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
    problem_->setText(text);
    problem_->setVisible(!text.isEmpty());
    if (!text.isEmpty()) {
        origins_->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace contactform
