// SPDX-License-Identifier: MIT
#include "SettingsPages.h"

#include "ui_DeliveryPage.h"
#include "ui_FormSetupPage.h"

#include "text/QtText.h"

namespace contactform {

using sitekit::text::toBytes;
using sitekit::text::toQString;

FormSetupPage::FormSetupPage(QWidget* parent) : LazyUiPage(parent)
{
}

FormSetupPage::~FormSetupPage() = default;

void FormSetupPage::setRecipientSummary(const QString& text)
{
    recipientSummary_ = text;
    if (const auto* ui = madeControls())
        showRecipientSummary(*ui);
}

void FormSetupPage::showRecipientSummary(const Ui::FormSetupPage& ui) const
{
    ui.Edit2->setText(recipientSummary_);
    ui.Edit2->setCursorPosition(0); // a long summary shows its first entries
}

void FormSetupPage::wire(const Ui::FormSetupPage& ui)
{
    showRecipientSummary(ui);
    // The address box serves a single address, the Edit button the list.
    const auto showMode = [&ui] {
        const bool single = ui.RadioButton1->isChecked();
        ui.Edit1->setEnabled(single);
        ui.SpeedButton1->setEnabled(!single);
    };
    connect(ui.RadioButton1, &QRadioButton::clicked, this, showMode);
    connect(ui.RadioButton2, &QRadioButton::clicked, this, showMode);
}

void FormSetupPage::showValues(const Ui::FormSetupPage& ui, const ContactFormSettings& settings) const
{
    const bool single = settings.Mode == RecipientMode::Single;
    ui.RadioButton1->setChecked(single);
    ui.RadioButton2->setChecked(!single);
    ui.Edit1->setEnabled(single);
    ui.SpeedButton1->setEnabled(!single);
    ui.Edit1->setText(toQString(settings.SingleAddress));
    ui.CheckBox1->setChecked(settings.ValidateName);
    ui.CheckBox2->setChecked(settings.ValidateEmail);
    ui.CheckBox3->setChecked(settings.ValidateSubject);
    ui.CheckBox4->setChecked(settings.ValidateMessage);
    ui.Edit3->setText(toQString(settings.SubjectPrefix));
}

void FormSetupPage::readValues(const Ui::FormSetupPage& ui, ContactFormSettings& into) const
{
    into.Mode = ui.RadioButton2->isChecked() ? RecipientMode::List : RecipientMode::Single;
    into.SingleAddress = toBytes(ui.Edit1->text());
    into.ValidateName = ui.CheckBox1->isChecked();
    into.ValidateEmail = ui.CheckBox2->isChecked();
    into.ValidateSubject = ui.CheckBox3->isChecked();
    into.ValidateMessage = ui.CheckBox4->isChecked();
    into.SubjectPrefix = toBytes(ui.Edit3->text());
}

void FormSetupPage::keepValues(const ContactFormSettings& from, ContactFormSettings& into) const
{
    into.Mode = from.Mode;
    into.SingleAddress = from.SingleAddress;
    into.ValidateName = from.ValidateName;
    into.ValidateEmail = from.ValidateEmail;
    into.ValidateSubject = from.ValidateSubject;
    into.ValidateMessage = from.ValidateMessage;
    into.SubjectPrefix = from.SubjectPrefix;
}

DeliveryPage::DeliveryPage(QWidget* parent) : LazyUiPage(parent)
{
}

DeliveryPage::~DeliveryPage() = default;

void DeliveryPage::showValues(const Ui::DeliveryPage& ui, const ContactFormSettings& settings) const
{
    ui.EditSender->setText(toQString(settings.SenderAddress));
    ui.CheckBoxHoneypot->setChecked(settings.Honeypot);
    ui.SpinMaxPerHour->setValue(settings.MaxPerHour);
    ui.EditThankYouUrl->setText(toQString(settings.ThankYouUrl));
    ui.CheckBoxHideRecipient->setChecked(settings.HideRecipient);
}

void DeliveryPage::readValues(const Ui::DeliveryPage& ui, ContactFormSettings& into) const
{
    into.SenderAddress = toBytes(ui.EditSender->text());
    into.Honeypot = ui.CheckBoxHoneypot->isChecked();
    into.MaxPerHour = ui.SpinMaxPerHour->value();
    into.ThankYouUrl = toBytes(ui.EditThankYouUrl->text());
    into.HideRecipient = ui.CheckBoxHideRecipient->isChecked();
}

void DeliveryPage::keepValues(const ContactFormSettings& from, ContactFormSettings& into) const
{
    into.SenderAddress = from.SenderAddress;
    into.Honeypot = from.Honeypot;
    into.MaxPerHour = from.MaxPerHour;
    into.ThankYouUrl = from.ThankYouUrl;
    into.HideRecipient = from.HideRecipient;
}

} // namespace contactform
