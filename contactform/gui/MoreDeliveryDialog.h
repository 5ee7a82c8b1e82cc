// SPDX-License-Identifier: MIT
#pragma once
// "More delivery settings…": the settings of the generated script that have
// no control on the Delivery page, so that every setting a settings file
// holds can also be seen and changed in the window. Its rows are the fields
// that the table of settings fields (contactform/core/SettingsFields.h)
// places here, each made by its kind (a number, a list, a flag) with the
// words and range that MoreDeliveryDialog.cpp gives its control; a new
// setting here is a row of that table plus its control's words.

#include "contactform/core/ContactForm.h"

#include <QDialog>

#include <functional>
#include <vector>

namespace contactform {

class MoreDeliveryDialog : public QDialog {
    Q_OBJECT
public:
    MoreDeliveryDialog(const ContactFormSettings& settings, QWidget* parent = nullptr);

    // The settings given, with the dialog's values; valid once accepted.
    ContactFormSettings settings() const { return settings_; }

    // OK takes the values, or names the first that the script could not
    // carry out and keeps the dialog open.
    void accept() override;

private:
    struct Row {
        // Shows the setting in the row's control.
        std::function<void(const ContactFormSettings&)> show;
        // Takes the control's value into the settings; the problem, in the
        // dialog's words, when the value cannot be taken.
        std::function<std::optional<QString>(ContactFormSettings&)> take;
    };

    ContactFormSettings settings_;
    std::vector<Row> rows_;
};

} // namespace contactform
