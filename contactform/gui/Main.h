// SPDX-License-Identifier: MIT
#pragma once
// Pelmora's main window: the form settings, the build flow, and the recipient
// list that the list window edits and the build reads.

#include "contactform/core/ContactForm.h"
#include "gui/StartObserver.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QDragEnterEvent;
class QDropEvent;
class QLabel;

class QTimer;

namespace contactform {

namespace Ui {
class TForm1;
class FormSetupPage;
class DeliveryPage;
} // namespace Ui

class TForm2;
class MailsWindow;
class MailServerDialog;
class SpamGuardDialog;
namespace trial {
class FormTrial;
}

// Edit2's text at start and after Reset: what a list of two entries looks like.
inline constexpr const char* ExampleRecipientSummary = "Sales<sales@example.com> Service<service@example.com> ";

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Runs FormCreate once the controls exist.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Lives as long as the window; the list window edits this very list.
    std::vector<RecipientEntry>& recipients() { return recipients_; }
    // Edit2 only displays; the list window rebuilds it when it closes.
    void setRecipientSummary(const QString& text);
    // The window that SpeedButton1 shows; the list window registers itself.
    void setListWindow(TForm2* window) { listWindow_ = window; }

    // The settings the controls hold now, without a script path.
    ContactFormSettings settingsFromControls() const;
    // Shows the settings in the controls; the recipient list and its summary
    // are left as they are.
    void setControlsFrom(const ContactFormSettings& settings);

    // The branding's link address, which the link label opens; empty without branding.
    const QString& linkAddress() const { return linkAddress_; }
    // What the process's observer is told of this window.
    sitekit::gui::MainWindowView observedView();

    // "Try the form": the form built with the settings of the controls,
    // served by PHP on this machine, opened in the browser, and the mails it
    // sends listed in "Mails sent by the form". Refuses what Build refuses.
    void TryTheFormClick();
    trial::FormTrial& formTrial() { return *trial_; }
    // "Mails sent by the form", made when a trial first starts.
    MailsWindow& mailsWindow();

    // "Mail server…": the dialog for the mail server and the kept copies,
    // opened window-modal; OK takes its values into the settings.
    void MailServerClick();
    // The dialog while it is open, else null.
    MailServerDialog* mailServerDialog() const { return mailServerDialog_; }
    // "More…": the delivery settings without a control on the page (the
    // site-wide limit, the trusted proxies, the host name lookup, the mail
    // server's time limit, the kept copies' room), opened window-modal; OK
    // takes its values into the settings.
    void MoreDeliveryClick();

    // "Spam guard…": the guard's and the link limit's settings, opened
    // window-modal; OK takes its values into the settings.
    void SpamGuardClick();
    SpamGuardDialog* spamGuardDialog() const { return spamGuardDialog_; }

protected:
    // A settings file (*.json) dropped on the window opens as "Open
    // settings…" opens it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void RadioButton1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void FormCreate();
    void lblTextLinkClick();
    void tmSBIMGTimer();

    void OpenSettingsClick();
    // Opens the settings file: a file that is refused changes nothing.
    void openSettingsFile(const QString& file);
    void SaveSettingsClick();
    void ComboMarkupStyleChange();
    // Whether the box holds the markup of other settings than the window's:
    // the style, the language or anything else changed after Build.
    bool markupOutOfDate() const;
    // Shows or hides the box's note that its markup is out of date.
    void showMarkupFreshness();
    void trialStarted(const QString& pageAddress);
    void trialFailed(const QString& text);
    void showMailServerSummary();
    void showSenderAdvice();
    void enableTryTheForm();

    // The "Form setup" and "Delivery" pages get their controls when first
    // shown or needed, so that a start pays only for the page it shows.
    // Until then the settings they would show are those in kept_, and the
    // recipient summary is recipientSummary_.
    void makeShownPage();
    Ui::FormSetupPage& formSetupPage();
    Ui::DeliveryPage& deliveryPage();
    void showOnFormSetupPage(const ContactFormSettings& settings);
    void showOnDeliveryPage(const ContactFormSettings& settings);

    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<Ui::FormSetupPage> formSetup_;
    std::unique_ptr<Ui::DeliveryPage> delivery_;
    QString recipientSummary_;
    QString senderNote_; // the note under the sender as designed, shown while no advice is due
    QTimer* tmSBIMG = nullptr;
    std::vector<RecipientEntry> recipients_;
    TForm2* listWindow_ = nullptr;
    QString lastScriptPath_; // SaveDialog1 proposes it again for the rest of the run
    QString linkAddress_;
    QString lastSettingsPath_;                // the settings dialogs start from it
    std::unique_ptr<trial::FormTrial> trial_; // declared last: stops before the windows go
    MailsWindow* mailsWindow_ = nullptr;
    // The settings as last opened, reset or given by the mail server dialog;
    // those with a control of their own are taken from the control instead,
    // once it is made.
    ContactFormSettings kept_;
    MailServerDialog* mailServerDialog_ = nullptr;
    // The settings the markup in the box was built from, and the box's note.
    std::optional<ContactFormSettings> markupBuiltFrom_;
    QLabel* markupNote_ = nullptr;
    SpamGuardDialog* spamGuardDialog_ = nullptr;
};

} // namespace contactform
