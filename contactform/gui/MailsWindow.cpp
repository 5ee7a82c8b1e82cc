// SPDX-License-Identifier: MIT
#include "MailsWindow.h"

#include "contactform/trial/FormTrial.h"
#include "gui/Accessibility.h"
#include "gui/Dialogs.h"
#include "gui/StartObserver.h"
#include "platform/Services.h"
#include "text/QtText.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace contactform {

MailsWindow::MailsWindow(trial::FormTrial& trial, QWidget* parent) : QWidget(parent, Qt::Window), trial_(trial)
{
    setObjectName(QStringLiteral("MailsWindow"));
    setWindowTitle(tr("Mails sent by the form"));
    resize(620, 460);
    sitekit::gui::CloseOnEscape(*this);

    address_ = new QLabel(this);
    address_->setObjectName(QStringLiteral("PageAddress"));
    address_->setTextFormat(Qt::PlainText);
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    address_->setWordWrap(true);
    openPage_ = new QPushButton(tr("&Open the page"), this);
    openPage_->setMinimumWidth(126);
    openPage_->setObjectName(QStringLiteral("OpenPage"));

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("MailList"));
    list_->setAccessibleName(tr("Mails caught"));
    list_->setHeaderLabels({tr("Time"), tr("To"), tr("Subject")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(0, 80);
    list_->setColumnWidth(1, 200);

    // Says when the mail shown is not whole; hidden when there is nothing to say.
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("MailNotice"));
    notice_->setTextFormat(Qt::PlainText);
    notice_->setWordWrap(true);
    notice_->hide();

    message_ = new QPlainTextEdit(this);
    message_->setObjectName(QStringLiteral("MailText"));
    message_->setAccessibleName(tr("Text of the mail"));
    message_->setReadOnly(true);
    message_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    message_->setPlaceholderText(tr("Fill in the form in your browser and send it: "
                                    "the mail it would send shows here."));

    auto* mailPane = new QWidget(this);
    auto* mailLayout = new QVBoxLayout(mailPane);
    mailLayout->setContentsMargins(0, 0, 0, 0);
    mailLayout->addWidget(notice_);
    mailLayout->addWidget(message_, 1);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(list_);
    splitter->addWidget(mailPane);
    splitter->setStretchFactor(1, 2);

    auto* top = new QHBoxLayout;
    top->addWidget(address_, 1);
    top->addWidget(openPage_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->activate(); // the controls get their places before the window first shows

    connect(openPage_, &QPushButton::clicked, this, &MailsWindow::openPage);
    connect(list_, &QTreeWidget::currentItemChanged, this, &MailsWindow::showSelectedMail);
    connect(&trial_, &trial::FormTrial::mailArrived, this, &MailsWindow::addMail);
}

void MailsWindow::trialStarted(const QString& pageAddress)
{
    pageAddress_ = pageAddress;
    QString text = tr("Your form runs at %1 until this window is closed. "
                      "Mails are kept here, not delivered.")
                       .arg(pageAddress);
    if (!trial_.mailServer().isEmpty())
        text += tr(" On your site they go through the mail server %1.").arg(trial_.mailServer());
    address_->setText(text);
    list_->clear();
    showMail({});
}

void MailsWindow::addMail(int index)
{
    const auto& mail = trial_.mails().at(static_cast<size_t>(index));
    auto* row = new QTreeWidgetItem(list_, {mail.received.toString(QStringLiteral("HH:mm:ss")), mail.to, mail.subject});
    row->setData(0, Qt::UserRole, index);
    // The newest mail is shown unless the user is reading another one.
    if (!list_->currentItem() || list_->currentItem() == list_->topLevelItem(list_->topLevelItemCount() - 2))
        list_->setCurrentItem(row);
    sitekit::gui::startObserver().trialMailListed(*this, mail.to, mail.subject, list_->topLevelItemCount());
}

void MailsWindow::showSelectedMail()
{
    const QTreeWidgetItem* row = list_->currentItem();
    if (!row) {
        showMail({});
        return;
    }
    const int index = row->data(0, Qt::UserRole).toInt();
    showMail(trial::ShowCapturedMail(trial_.mails().at(static_cast<size_t>(index))));
}

void MailsWindow::showMail(const trial::ShownMail& mail)
{
    message_->setPlainText(mail.text);
    notice_->setText(mail.notice);
    notice_->setVisible(!mail.notice.isEmpty());
}

void MailsWindow::openPage()
{
    if (!pageAddress_.isEmpty() && trial_.isRunning())
        sitekit::gui::dialogs::openInBrowser(this, sitekit::text::toBytes(pageAddress_));
}

void MailsWindow::closeEvent(QCloseEvent* event)
{
    trial_.stop();
    address_->setText(tr("The form's server has stopped."));
    event->accept();
}

} // namespace contactform
