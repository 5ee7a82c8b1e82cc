// SPDX-License-Identifier: MIT
#pragma once
// Pelmora's main window: the form settings, the build flow, and the recipient
// list that the list window edits and the build reads.

#include "contactform/core/ContactForm.h"
#include "contactform/core/SettingsFields.h"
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
} // namespace Ui

class FormSetupPage;
class DeliveryPage;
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

    // The list the build reads. The list window edits a copy of it and hands
    // each change back.
    const std::vector<RecipientEntry>& recipients() const { return recipients_; }
    // Replaces the list as a whole, in the list window too; the summary is
    // left as it is.
    void setRecipients(std::vector<RecipientEntry> recipients);
    // Edit2 only displays; it is rebuilt from the list when the list window closes.
    void setRecipientSummary(const QString& text);
    // The list window, which SpeedButton1 shows; made when first asked for,
    // as a tool window of this one.
    TForm2& listWindow();
    // Makes the controls of every page now, those of the pages not shown yet
    // included.
    void makeAllPages();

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
    template <class Dialog>
    void openSettingsDialog(Dialog*& open, WindowPlace place, void (TForm1::*accepted)() = nullptr);
    void showSenderAdvice();
    void enableTryTheForm();

    // The "Form setup" and "Delivery" pages get their controls when first
    // shown or needed (they keep the settings given until then); once made,
    // their buttons are connected to this window.
    FormSetupPage& formSetupPage() const;
    DeliveryPage& deliveryPage() const;
    void formSetupPageMade();
    void deliveryPageMade();
    void listWindowClosed(const std::vector<RecipientEntry>& recipients);

    std::unique_ptr<Ui::TForm1> ui;
    QString senderNote_; // the note under the sender as designed, shown while no advice is due
    QTimer* tmSBIMG = nullptr;
    std::vector<RecipientEntry> recipients_;
    TForm2* listWindow_ = nullptr;
    QString lastScriptPath_; // SaveDialog1 proposes it again for the rest of the run
    QString linkAddress_;
    QString lastSettingsPath_; // the settings dialogs start from it
    // A member, so stopped and gone before QWidget's destructor deletes the
    // child windows (the Mails window among them).
    std::unique_ptr<trial::FormTrial> trial_;
    MailsWindow* mailsWindow_ = nullptr;
    // The settings as last opened, reset or given by a dialog, for those
    // without a control of their own (the mail server, what the dialogs and
    // only a settings file set); the pages and this window's controls hold the
    // rest.
    ContactFormSettings kept_;
    MailServerDialog* mailServerDialog_ = nullptr;
    // The settings the markup in the box was built from, and the box's note.
    std::optional<ContactFormSettings> markupBuiltFrom_;
    QLabel* markupNote_ = nullptr;
    SpamGuardDialog* spamGuardDialog_ = nullptr;
};

} // namespace contactform
