// SPDX-License-Identifier: MIT
#include "SettingsPages.h"

#include "FieldControls.h"
#include "ui_DeliveryPage.h"
#include "ui_FormSetupPage.h"

namespace contactform {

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

// The fields of the table shown on the page, and by hand the mode's radio
// buttons and the four checks; the recipient list is the main window's.
void FormSetupPage::showValues(const Ui::FormSetupPage& ui, const ContactFormSettings& settings) const
{
    const bool single = settings.Mode == RecipientMode::Single;
    ui.RadioButton1->setChecked(single);
    ui.RadioButton2->setChecked(!single);
    ui.Edit1->setEnabled(single);
    ui.SpeedButton1->setEnabled(!single);
    ShowFields(*this, WindowPlace::FormSetupPage, settings);
    ui.CheckBox1->setChecked(settings.ValidateName);
    ui.CheckBox2->setChecked(settings.ValidateEmail);
    ui.CheckBox3->setChecked(settings.ValidateSubject);
    ui.CheckBox4->setChecked(settings.ValidateMessage);
}

void FormSetupPage::readValues(const Ui::FormSetupPage& ui, ContactFormSettings& into) const
{
    into.Mode = ui.RadioButton2->isChecked() ? RecipientMode::List : RecipientMode::Single;
    ReadFields(*this, WindowPlace::FormSetupPage, into);
    into.ValidateName = ui.CheckBox1->isChecked();
    into.ValidateEmail = ui.CheckBox2->isChecked();
    into.ValidateSubject = ui.CheckBox3->isChecked();
    into.ValidateMessage = ui.CheckBox4->isChecked();
}

void FormSetupPage::keepValues(const ContactFormSettings& from, ContactFormSettings& into) const
{
    // The recipient list stays the main window's, though the table places
    // it here (the page shows its summary).
    std::vector<RecipientEntry> recipients = std::move(into.Recipients);
    CopyFields(from, into, WindowPlace::FormSetupPage);
    into.Recipients = std::move(recipients);
}

DeliveryPage::DeliveryPage(QWidget* parent) : LazyUiPage(parent)
{
}

DeliveryPage::~DeliveryPage() = default;

void DeliveryPage::showValues(const Ui::DeliveryPage&, const ContactFormSettings& settings) const
{
    ShowFields(*this, WindowPlace::DeliveryPage, settings);
}

void DeliveryPage::readValues(const Ui::DeliveryPage&, ContactFormSettings& into) const
{
    ReadFields(*this, WindowPlace::DeliveryPage, into);
}

void DeliveryPage::keepValues(const ContactFormSettings& from, ContactFormSettings& into) const
{
    CopyFields(from, into, WindowPlace::DeliveryPage);
}

} // namespace contactform
