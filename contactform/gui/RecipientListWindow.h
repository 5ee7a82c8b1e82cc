// SPDX-License-Identifier: MIT
#pragma once
// Pelmora's list window ("Manage emails"): adds, deletes and renames the
// entries of the main window's recipient list, and writes the one-line
// summary into the main window when it closes.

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

class TForm1;

// "Name<Address> " for each entry, in list order.
QString RecipientSummary(const std::vector<RecipientEntry>& recipients);

class TForm2 : public QWidget {
    Q_OBJECT
public:
    // Created hidden, as a tool window of the main window, which owns it;
    // registers itself as the window that the main window's Edit button shows.
    explicit TForm2(TForm1& mainWindow);
    ~TForm2() override;

    // Shows the main window's list anew, after it was replaced as a whole.
    void showRecipients();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void FormClose();
    void ListView1Edited(QTreeWidgetItem* item, int column);

    void addRow(const RecipientEntry& entry);

    std::unique_ptr<Ui::TForm2> ui;
    TForm1& mainWindow_;
};

} // namespace contactform
