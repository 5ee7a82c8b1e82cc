// SPDX-License-Identifier: MIT
#pragma once
// "Mails sent by the form": the mails a form trial caught, listed as they
// arrive (time, To, Subject), the chosen one read from its file and shown as
// a mail program shows it, cut where a view could not take it whole.
// Closing the window ends the trial: the server stops and its folder is
// removed.

#include <QWidget>

#include <memory>

namespace contactform {

namespace Ui {
class MailsWindow;
} // namespace Ui

namespace trial {
class FormTrial;
struct ShownMail;
} // namespace trial

class MailsWindow : public QWidget {
    Q_OBJECT
public:
    MailsWindow(trial::FormTrial& trial, QWidget* parent = nullptr);
    ~MailsWindow() override;

    // Called when a new trial runs: an empty list and the page's address.
    void trialStarted(const QString& pageAddress);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void addMail(int index);
    void showSelectedMail();
    void showMail(const trial::ShownMail& mail);
    void openPage();

    trial::FormTrial& trial_;
    std::unique_ptr<Ui::MailsWindow> ui;
    QString pageAddress_;
};

} // namespace contactform
