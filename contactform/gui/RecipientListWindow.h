// SPDX-License-Identifier: MIT
#pragma once
// Pelmora's list window ("Manage emails"): adds, deletes and renames the
// entries of a copy of the recipient list, and hands the list back after each
// change and when it closes.

#include "contactform/core/ContactForm.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QTreeWidgetItem;

namespace contactform {

namespace Ui {
class TForm2;
}

// "Name<Address> " for each entry, in list order.
QString RecipientSummary(const std::vector<RecipientEntry>& recipients);

class TForm2 : public QWidget {
    Q_OBJECT
public:
    // Created hidden, as a tool window of `owner`, with an empty list.
    explicit TForm2(QWidget* owner);
    ~TForm2() override;

    // The list to edit, replacing the one shown (as when a settings file
    // replaced it as a whole); the window edits its own copy.
    void setRecipients(std::vector<RecipientEntry> recipients);
    const std::vector<RecipientEntry>& recipients() const { return recipients_; }

signals:
    // After each add, delete or rename: the list as it is now.
    void recipientsChanged(const std::vector<RecipientEntry>& recipients);
    // As the window closes: the list as it is then.
    void closed(const std::vector<RecipientEntry>& recipients);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void ListView1Edited(QTreeWidgetItem* item, int column);

    void addRow(const RecipientEntry& entry);

    std::unique_ptr<Ui::TForm2> ui;
    std::vector<RecipientEntry> recipients_;
};

} // namespace contactform
