// SPDX-License-Identifier: MIT
#pragma once
// The main window's "Form setup" and "Delivery" pages, made when first shown
// or needed. Each shows and reads its own share of the settings, the rows the
// table of settings fields places on it (FieldControls); until it is made it
// keeps that share as it was given.

#include "contactform/core/ContactForm.h"
#include "gui/LazyPage.h"

#include <QString>

namespace contactform {

namespace Ui {
class FormSetupPage;
class DeliveryPage;
} // namespace Ui

// The recipients (one address, or the list with its summary), the checks and
// the subject's prefix.
class FormSetupPage : public sitekit::gui::LazyUiPage<Ui::FormSetupPage, ContactFormSettings> {
public:
    explicit FormSetupPage(QWidget* parent = nullptr);
    ~FormSetupPage() override;

    // Edit2 only displays the list's summary; the main window gives it anew
    // when the list changes.
    void setRecipientSummary(const QString& text);

private:
    void showValues(const Ui::FormSetupPage& ui, const ContactFormSettings& settings) const override;
    void readValues(const Ui::FormSetupPage& ui, ContactFormSettings& into) const override;
    void keepValues(const ContactFormSettings& from, ContactFormSettings& into) const override;
    void wire(const Ui::FormSetupPage& ui) override;
    void showRecipientSummary(const Ui::FormSetupPage& ui) const;

    QString recipientSummary_;
};

// The sender, the honeypot, the hourly limit, the thank-you page and whether
// the recipient stays out of the page.
class DeliveryPage : public sitekit::gui::LazyUiPage<Ui::DeliveryPage, ContactFormSettings> {
public:
    explicit DeliveryPage(QWidget* parent = nullptr);
    ~DeliveryPage() override;

private:
    void showValues(const Ui::DeliveryPage& ui, const ContactFormSettings& settings) const override;
    void readValues(const Ui::DeliveryPage& ui, ContactFormSettings& into) const override;
    void keepValues(const ContactFormSettings& from, ContactFormSettings& into) const override;
};

} // namespace contactform
