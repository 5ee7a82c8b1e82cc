// SPDX-License-Identifier: MIT
#include "MailsWindow.h"

#include "ui_MailsWindow.h"

#include "contactform/trial/FormTrial.h"
#include "gui/Accessibility.h"
#include "gui/Dialogs.h"
#include "gui/StartObserver.h"
#include "platform/Services.h"
#include "text/QtText.h"

#include <QCloseEvent>
#include <QFontDatabase>

namespace contactform {

// Lists the mails of a running trial and shows the selected one. Each arrival comes as an index
// into the trial's mails; the row stores that index, and a change of the current row looks the
// mail up again by it, so the window keeps no mail itself. The trial is held by reference and must
// outlive the window. trialStarted has to run for each new trial before its mails arrive.
MailsWindow::MailsWindow(trial::FormTrial& trial, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , trial_(trial)
    , ui(std::make_unique<Ui::MailsWindow>())
{
    ui->setupUi(this);
    sitekit::gui::CloseOnEscape(*this);
    // What the form file does not hold.
    ui->MailList->setColumnWidth(0, 80);
    ui->MailList->setColumnWidth(1, 200);
    ui->MailSplitter->setStretchFactor(1, 2);
    ui->MailText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Says when the mail shown is not whole; hidden when there is nothing to say.
    ui->MailNotice->hide();
    layout()->activate(); // the controls get their places before the window first shows

    connect(ui->OpenPage, &QPushButton::clicked, this, &MailsWindow::openPage);
    connect(ui->MailList, &QTreeWidget::currentItemChanged, this, &MailsWindow::showSelectedMail);
    connect(&trial_, &trial::FormTrial::mailArrived, this, &MailsWindow::addMail);
}

// Defined here because the header only forward-declares Ui::MailsWindow, and unique_ptr needs the
// complete type to delete it.
MailsWindow::~MailsWindow() = default;

void MailsWindow::trialStarted(const QString& pageAddress)
{
    pageAddress_ = pageAddress;
    QString text = tr("Your form runs at %1 until this window is closed. "
                      "Mails are kept here, not delivered.")
                       .arg(pageAddress);
    if (!trial_.mailServer().isEmpty())
        text += tr(" On your site they go through the mail server %1.").arg(trial_.mailServer());
    ui->PageAddress->setText(text);
    // Old rows hold indexes into the previous trial's mails and would now point at the wrong ones.
    ui->MailList->clear();
    showMail({});
}

void MailsWindow::addMail(int index)
{
    const auto& mail = trial_.mails().at(static_cast<size_t>(index));
    QTreeWidget* list = ui->MailList;
    // Given the list as parent, the row is appended at once and owned by it. The count below thus
    // includes it: with three rows, index 1 is the mail that was last before.
    auto* row = new QTreeWidgetItem(list, {mail.received.toString(QStringLiteral("HH:mm:ss")), mail.to, mail.subject});
    // Set before the row can become current, since that change runs showSelectedMail at once,
    // which reads this index.
    row->setData(0, Qt::UserRole, index);
    // The newest mail is shown unless the user is reading another one.
    if (!list->currentItem() || list->currentItem() == list->topLevelItem(list->topLevelItemCount() - 2))
        list->setCurrentItem(row);
    sitekit::gui::startObserver().trialMailListed(*this, mail.to, mail.subject, list->topLevelItemCount());
}

void MailsWindow::showSelectedMail()
{
    const QTreeWidgetItem* row = ui->MailList->currentItem();
    // There is no current row once the list is emptied.
    if (!row) {
        showMail({});
        return;
    }
    const int index = row->data(0, Qt::UserRole).toInt();
    showMail(trial::ShowCapturedMail(trial_.mails().at(static_cast<size_t>(index))));
}

void MailsWindow::showMail(const trial::ShownMail& mail)
{
    ui->MailText->setPlainText(mail.text);
    ui->MailNotice->setText(mail.notice);
    ui->MailNotice->setVisible(!mail.notice.isEmpty());
}

void MailsWindow::openPage()
{
    // The address outlives a stopped trial, so it alone does not prove that a server answers.
    if (!pageAddress_.isEmpty() && trial_.isRunning())
        sitekit::gui::dialogs::openInBrowser(this, sitekit::text::toBytes(pageAddress_));
}

void MailsWindow::closeEvent(QCloseEvent* event)
{
    // Closing only hides the window, which the main window keeps for the next trial, so the
    // destructor would stop the server too late.
    trial_.stop();
    ui->PageAddress->setText(tr("The form's server has stopped."));
    event->accept();
}

} // namespace contactform
