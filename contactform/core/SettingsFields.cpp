// SPDX-License-Identifier: MIT
#include "SettingsFields.h"

#include <algorithm>
#include <array>

namespace contactform {

namespace {

using S = ContactFormSettings;

// The UsedBy test of the singleAddress row. It and UsesRecipientList are never both true, and
// neither changes anything: the address stays in the settings while the list is in use.
bool UsesSingleAddress(const S& s)
{
    return s.Mode == RecipientMode::Single;
}

// The counterpart for the recipients row; the list likewise stays stored while Mode is Single.
bool UsesRecipientList(const S& s)
{
    return s.Mode == RecipientMode::List;
}

// Ties pageLanguage to the accessible style; with another style the language is kept but not in
// use.
bool UsesPageLanguage(const S& s)
{
    return s.Style == MarkupStyle::Accessible;
}

// The spam guard's keys only when one of them is set, so that the file of
// settings without the guard stays as it always was; maxLinks only with a
// limit.
bool WritesSpamGuard(const S& s)
{
    // A fresh object supplies the defaults to compare with, so a default changed in
    // ContactFormSettings needs no second change here.
    const S start;
    // One set value is enough for all four rows that share this test. With the guard off, default
    // numbers and no origins the result is false; change only SpamGuardSeconds, say from 3 to 5,
    // and it is true. A changed number therefore counts even while the guard is off, and is not
    // lost from the file.
    return s.SpamGuard || s.SpamGuardSeconds != start.SpamGuardSeconds || s.SpamGuardWork != start.SpamGuardWork
        || !s.AllowedOrigins.empty();
}

bool WritesMaxLinks(const S& s)
{
    // 0 is a real limit, a message without any links, and must be written; only a negative value
    // such as -1 means that there is none.
    return s.MaxLinks >= 0;
}

// One row per key of the settings file, tying it to its member, checks, command-line option and
// window control. The designators must follow the order in which SettingsField declares its
// members, and a member left out takes its default. The row's place in the table is not its place
// in the file: ReadStep, HelpStep and ApplyStep each give an order of their own. recipients stands
// third here but has ReadStep 40, after subjectPrefix with 30. Steps go up in tens, which leaves
// room for a row or a check between two of them.
const SettingsField Fields[] = {
    {.Key = "mode",
     .Kind = FieldKind::Choice,
     .ChoiceName = [](const S& s) -> std::string { return s.Mode == RecipientMode::List ? "list" : "single"; },
     .Choose =
         [](S& s, const std::string& name) {
             // Refused before anything is assigned, so an unknown name leaves the mode as it was.
             // The comparison is exact: \"List\" with a capital is unknown.
             if (name != "single" && name != "list")
                 return false;
             // After the test above, whatever is not \"list\" can only be \"single\". These are
             // the two names ChoiceName gives, so a mode written out and chosen again comes back
             // the same.
             s.Mode = name == "list" ? RecipientMode::List : RecipientMode::Single;
             return true;
         },
     .FileChoices = "\"single\" or \"list\"",
     .Place = WindowPlace::FormSetupPage,
     // The two radio buttons pick the mode.
     .Control = "RadioButton1",
     .ControlByHand = true,
     .ReadStep = 10},
    {.Key = "singleAddress",
     .Kind = FieldKind::Text,
     .Text = &S::SingleAddress,
     .Check = &CheckConfiguredText,
     .Option = "--to",
     .ValueName = "ADDRESS",
     .Help = "Send every mail to this one address",
     .OptionAlso = [](S& s) { s.Mode = RecipientMode::Single; },
     .Place = WindowPlace::FormSetupPage,
     .Control = "Edit1",
     .UsedBy = &UsesSingleAddress,
     .ReadStep = 20,
     .HelpStep = 10,
     .ApplyStep = 10},
    {.Key = "recipients",
     .Kind = FieldKind::Recipients,
     .Check = &CheckConfiguredText,
     .Option = "--recipient",
     .ValueName = "NAME ADDRESS",
     .Help = "Let the visitor choose among these recipients (repeatable)",
     .Excludes = "--to",
     .Place = WindowPlace::FormSetupPage,
     // It only shows the list's summary; the list window edits the list.
     .Control = "Edit2",
     .ControlByHand = true,
     .UsedBy = &UsesRecipientList,
     .ReadStep = 40,
     .HelpStep = 20,
     .ApplyStep = 20},
    {.Key = "validate",
     .Kind = FieldKind::Validate,
     .Option = "--require",
     .ValueName = "LIST",
     .Help = "Fields that must be filled in before a mail is sent: a comma list of name, email, subject, message",
     .Place = WindowPlace::FormSetupPage,
     // A check box each.
     .Control = "GroupBox2",
     .ControlByHand = true,
     .ReadStep = 50,
     .HelpStep = 30,
     .ApplyStep = 30},
    {.Key = "subjectPrefix",
     .Kind = FieldKind::Text,
     .Text = &S::SubjectPrefix,
     .Check = &CheckConfiguredText,
     .Option = "--prefix",
     .ValueName = "TEXT",
     .Help = "Text put before the subject of every mail",
     .Place = WindowPlace::FormSetupPage,
     .Control = "Edit3",
     .ReadStep = 30,
     .HelpStep = 40,
     .ApplyStep = 40},
    {.Key = "senderAddress",
     .Kind = FieldKind::Text,
     .Text = &S::SenderAddress,
     .Check = &CheckSenderAddress,
     .CheckedOnRead = true,
     .Option = "--sender",
     .ValueName = "ADDRESS",
     .Help = "Send from this address of your site; the visitor's address becomes Reply-To",
     .Place = WindowPlace::DeliveryPage,
     .Control = "EditSender",
     .ReadStep = 60,
     .HelpStep = 50,
     .ApplyStep = 50},
    {.Key = "honeypot",
     .Kind = FieldKind::Flag,
     .Flag = &S::Honeypot,
     .Option = "--honeypot",
     .Help = "Add a field people never see; a post that fills it sends nothing",
     .Place = WindowPlace::DeliveryPage,
     .Control = "CheckBoxHoneypot",
     .ReadStep = 70,
     .HelpStep = 60,
     .ApplyStep = 60},
    {.Key = "maxPerHour",
     .Kind = FieldKind::Number,
     .Number = &S::MaxPerHour,
     .CheckNumber = &CheckMaxPerHour,
     .Option = "--max-per-hour",
     .ValueName = "N",
     .Help = "At most N mails per visitor address in any hour (0: no limit)",
     .Place = WindowPlace::DeliveryPage,
     .Control = "SpinMaxPerHour",
     .ReadStep = 80,
     .HelpStep = 70,
     .ApplyStep = 70},
    {.Key = "maxPerHourAll",
     .Kind = FieldKind::Number,
     .Number = &S::MaxPerHourAll,
     .CheckNumber = &CheckMaxPerHour,
     .Option = "--max-per-hour-all",
     .ValueName = "N",
     .Help = "At most N mails from all visitors together in any hour (0: no limit)",
     .Place = WindowPlace::MoreDeliveryDialog,
     .Control = "SpinMaxPerHourAll",
     .ReadStep = 90,
     .HelpStep = 80,
     .ApplyStep = 80},
    {.Key = "trustedProxies",
     .Kind = FieldKind::TextList,
     .List = &S::TrustedProxies,
     .Check = &CheckTrustedProxy,
     .Option = "--trusted-proxy",
     .ValueName = "ADDRESS",
     .Help = "A reverse proxy in front of the web server, whose X-Forwarded-For names the visitor (repeatable)",
     .Place = WindowPlace::MoreDeliveryDialog,
     .Control = "EditTrustedProxies",
     .ReadStep = 100,
     .HelpStep = 90,
     .ApplyStep = 90},
    {.Key = "thankYouUrl",
     .Kind = FieldKind::Text,
     .Text = &S::ThankYouUrl,
     .Check = &CheckThankYouUrl,
     .CheckedOnRead = true,
     .Option = "--thank-you-url",
     .ValueName = "URL",
     .Help = "After a sent mail, send the visitor to this http:// or https:// page",
     .Place = WindowPlace::DeliveryPage,
     .Control = "EditThankYouUrl",
     .ReadStep = 110,
     .HelpStep = 100,
     .ApplyStep = 100},
    {.Key = "hideRecipient",
     .Kind = FieldKind::Flag,
     .Flag = &S::HideRecipient,
     .Option = "--hide-recipient",
     .Help = "Do not show the recipient's address on the success page",
     .Place = WindowPlace::DeliveryPage,
     .Control = "CheckBoxHideRecipient",
     .ReadStep = 120,
     .HelpStep = 110,
     .ApplyStep = 110},
    {.Key = "hostLookup",
     .Kind = FieldKind::Flag,
     .Flag = &S::HostLookup,
     .Option = "--no-host-lookup",
     .Help = "Give the visitor's address in the mail's Host line without looking up its host name, so that no "
             "post waits for the name server",
     .OptionSets = false,
     .Place = WindowPlace::MoreDeliveryDialog,
     .Control = "CheckHostLookup",
     .ReadStep = 130,
     .HelpStep = 120,
     .ApplyStep = 120},
    {.Key = "smtpHost",
     .Kind = FieldKind::Text,
     .Text = &S::SmtpHost,
     .Check = &CheckSmtpHost,
     .Option = "--smtp-host",
     .ValueName = "HOST",
     .Help = "Send through this mail server instead of PHP's mail()",
     .Place = WindowPlace::MailServerDialog,
     .Control = "EditHost",
     .Trimmed = true,
     .ReadStep = 140,
     .HelpStep = 130,
     .ApplyStep = 180},
    {.Key = "smtpPort",
     .Kind = FieldKind::Number,
     .Number = &S::SmtpPort,
     .CheckNumber = &CheckSmtpPort,
     .Option = "--smtp-port",
     .ValueName = "N",
     .Help = "The mail server's port (0: 587 for starttls, 465 for tls, 25 for none)",
     .Place = WindowPlace::MailServerDialog,
     .Control = "SpinPort",
     .ReadStep = 150,
     .HelpStep = 140,
     .ApplyStep = 190},
    {.Key = "smtpSecurity",
     .Kind = FieldKind::Choice,
     .ChoiceName = [](const S& s) -> std::string { return SmtpSecurityName(s.Security); },
     .Choose =
         [](S& s, const std::string& name) {
             // The name is looked up first and stays apart from the settings until it is known to
             // be good; an unknown one gives an empty optional.
             const auto security = SmtpSecurityFromName(name);
             // Without this test an unknown name would dereference an empty optional; with it, the
             // security chosen before stays in force.
             if (security)
                 s.Security = *security;
             // Tells the caller whether the name was known, since the settings alone do not show
             // it: an unchanged Security may also mean that the same name was chosen again.
             return security.has_value();
         },
     .FileChoices = "\"starttls\", \"tls\" or \"none\"",
     .OptionChoices = "starttls, tls or none",
     .LengthLimited = false,
     .Option = "--smtp-security",
     .ValueName = "MODE",
     .Help = "starttls (the default), tls, or none (plain, readable)",
     .Place = WindowPlace::MailServerDialog,
     // Its items are captions, in the order of SmtpSecurity.
     .Control = "ComboSecurity",
     .ControlByHand = true,
     .ReadStep = 160,
     .HelpStep = 150,
     .ApplyStep = 200},
    {.Key = "smtpUser",
     .Kind = FieldKind::Text,
     .Text = &S::SmtpUser,
     .Check = &CheckSmtpText,
     .Option = "--smtp-user",
     .ValueName = "USER",
     .Help = "Log in to the mail server as this user",
     .Place = WindowPlace::MailServerDialog,
     .Control = "EditUser",
     .ReadStep = 170,
     .HelpStep = 160,
     .ApplyStep = 130},
    {.Key = "smtpPassword",
     .Kind = FieldKind::Text,
     .Text = &S::SmtpPassword,
     .Check = &CheckSmtpText,
     .Secret = true,
     .Option = "--smtp-password",
     .ValueName = "PASSWORD",
     .Help = "The mail server's password, kept in the script",
     .Place = WindowPlace::MailServerDialog,
     // The dialog keeps it or the file, whichever its radio buttons pick.
     .Control = "EditPassword",
     .ReadStep = 180,
     .HelpStep = 170,
     .ApplyStep = 140},
    {.Key = "smtpPasswordFile",
     .Kind = FieldKind::Text,
     .Text = &S::SmtpPasswordFile,
     .Check = &CheckSmtpText,
     .Option = "--smtp-password-file",
     .ValueName = "PATH",
     .Help = "Or read the password at each post from this file on the web server",
     .Excludes = "--smtp-password",
     .Place = WindowPlace::MailServerDialog,
     .Control = "EditPasswordFile",
     .ReadStep = 190,
     .HelpStep = 180,
     .ApplyStep = 150},
    {.Key = "smtpCaFile",
     .Kind = FieldKind::Text,
     .Text = &S::SmtpCaFile,
     .Check = &CheckSmtpText,
     .Option = "--smtp-ca-file",
     .ValueName = "PATH",
     .Help = "Trust the mail server's certificate by this CA file on the web server",
     .Place = WindowPlace::MailServerDialog,
     .Control = "EditCaFile",
     .ReadStep = 200,
     .HelpStep = 190,
     .ApplyStep = 160},
    {.Key = "smtpTimeLimit",
     .Kind = FieldKind::Number,
     .Number = &S::SmtpTimeLimit,
     .CheckNumber = &CheckSmtpTimeLimit,
     .Option = "--smtp-time-limit",
     .ValueName = "SECONDS",
     .Help = "The whole mail server session within this many seconds of the post (default: 50)",
     .Place = WindowPlace::MoreDeliveryDialog,
     .Control = "SpinSmtpTimeLimit",
     .ReadStep = 220,
     .HelpStep = 220,
     .ApplyStep = 320},
    {.Key = "keepCopies",
     .Kind = FieldKind::Text,
     .Text = &S::KeepCopies,
     .Check = &CheckSmtpText,
     .Option = "--keep-copies",
     .ValueName = "FOLDER",
     .Help = "Keep a copy of every sent message in this folder on the web server",
     .Place = WindowPlace::MailServerDialog,
     .Control = "EditKeepCopies",
     .ReadStep = 210,
     .HelpStep = 200,
     .ApplyStep = 170},
    {.Key = "keepCopiesLimitMb",
     .Kind = FieldKind::Number,
     .Number = &S::KeepCopiesLimitMb,
     .CheckNumber = &CheckKeepCopiesLimit,
     .Option = "--keep-copies-limit-mb",
     .ValueName = "MB",
     .Help = "The kept copies may take this many megabytes together (default: 200)",
     .Place = WindowPlace::MoreDeliveryDialog,
     .Control = "SpinKeepCopiesLimit",
     .ReadStep = 230,
     .HelpStep = 210,
     .ApplyStep = 330},
    {.Key = "dkimDomain",
     .Kind = FieldKind::Text,
     .Text = &S::DkimDomain,
     .Option = "--dkim-domain",
     .ValueName = "DOMAIN",
     .Help = "Sign every mail with DKIM as this domain",
     .Place = WindowPlace::MailServerDialog,
     .Control = "EditDkimDomain",
     .Trimmed = true,
     .ReadStep = 240,
     .HelpStep = 230,
     .ApplyStep = 210},
    {.Key = "dkimSelector",
     .Kind = FieldKind::Text,
     .Text = &S::DkimSelector,
     .Option = "--dkim-selector",
     .ValueName = "SELECTOR",
     .Help = "The DKIM selector of the key",
     .Place = WindowPlace::MailServerDialog,
     .Control = "EditDkimSelector",
     .Trimmed = true,
     .ReadStep = 250,
     .HelpStep = 240,
     .ApplyStep = 220},
    {.Key = "dkimKeyFile",
     .Kind = FieldKind::Text,
     .Text = &S::DkimKeyFile,
     .Option = "--dkim-key-file",
     .ValueName = "PATH",
     .Help = "The DKIM private key (PEM) on the web server, read at each post",
     .Place = WindowPlace::MailServerDialog,
     .Control = "EditDkimKeyFile",
     .ReadStep = 260,
     .HelpStep = 250,
     .ApplyStep = 230},
    {.Key = "stateStore",
     .Kind = FieldKind::Text,
     .Text = &S::StateStore,
     .Check = &CheckStateStore,
     .Option = "--state-store",
     .ValueName = "folder|URL",
     .Help = "Keep the limits' counts in this folder (\"folder\", the default) or Redis (redis://HOST[:PORT][/DB], "
             "rediss://... for TLS)",
     .Place = WindowPlace::MailServerDialog,
     // An empty box is the folder (the dialog's own rule).
     .Control = "EditStateStore",
     .Trimmed = true,
     .ReadStep = 270,
     .HelpStep = 260,
     .ApplyStep = 240},
    {.Key = "stateStorePasswordFile",
     .Kind = FieldKind::Text,
     .Text = &S::StateStorePasswordFile,
     .Option = "--state-store-password-file",
     .ValueName = "PATH",
     .Help = "Read the Redis password at each post from this file on the web server",
     .Place = WindowPlace::MailServerDialog,
     .Control = "EditStatePasswordFile",
     .ReadStep = 280,
     .HelpStep = 270,
     .ApplyStep = 250},
    {.Key = "markupStyle",
     .Kind = FieldKind::Choice,
     .ChoiceName = [](const S& s) { return MarkupStyleName(s.Style); },
     .Choose =
         [](S& s, const std::string& name) {
             // The same pattern as for smtpSecurity: look the name up, assign only on a match, and
             // report whether there was one.
             const auto style = MarkupStyleNamed(name);
             // An unknown name keeps the style chosen before, and with it the answer
             // UsesPageLanguage gives for the pageLanguage row.
             if (style)
                 s.Style = *style;
             return style.has_value();
         },
     .FileChoices = "\"classic\" or \"accessible\"",
     .OptionChoices = "classic or accessible",
     .Option = "--markup-style",
     .ValueName = "classic|accessible",
     .Help = "classic: the form and pages as always; accessible: today's HTML, for screen readers, keyboards and "
             "phones",
     .Place = WindowPlace::MainWindow,
     // Its items are captions, classic first.
     .Control = "ComboMarkupStyle",
     .ControlByHand = true,
     .ReadStep = 290,
     .HelpStep = 280,
     .ApplyStep = 260},
    {.Key = "pageLanguage",
     .Kind = FieldKind::Text,
     .Text = &S::PageLanguage,
     .Check = &CheckPageLanguage,
     .CheckedOnRead = true,
     .Option = "--page-language",
     .ValueName = "TAG",
     .Help = "Language of the script's pages in the accessible style (default: en)",
     .Place = WindowPlace::MainWindow,
     .Control = "EditPageLanguage",
     .UsedBy = &UsesPageLanguage,
     .ReadStep = 300,
     .HelpStep = 290,
     .ApplyStep = 270},
    {.Key = "spamGuard",
     .Kind = FieldKind::Flag,
     .Flag = &S::SpamGuard,
     .Option = "--spam-guard",
     .Help = "Send only posts with a signed token and the browser's proof of work; others get their message back "
             "to send again",
     .WrittenFor = &WritesSpamGuard,
     .Place = WindowPlace::SpamGuardDialog,
     .Control = "CheckSpamGuard",
     .ReadStep = 310,
     .HelpStep = 300,
     .ApplyStep = 280},
    {.Key = "spamGuardSeconds",
     .Kind = FieldKind::Number,
     .Number = &S::SpamGuardSeconds,
     .CheckNumber = &CheckSpamGuardSeconds,
     .QuotesLargest = true,
     .Option = "--spam-guard-seconds",
     .ValueName = "N",
     .Help = "A token is good this many seconds after it was issued (default: 3)",
     .WrittenFor = &WritesSpamGuard,
     .Place = WindowPlace::SpamGuardDialog,
     .Control = "SpinSpamGuardSeconds",
     .ReadStep = 320,
     .HelpStep = 310,
     .ApplyStep = 290},
    {.Key = "spamGuardWork",
     .Kind = FieldKind::Number,
     .Number = &S::SpamGuardWork,
     .CheckNumber = &CheckSpamGuardWork,
     .QuotesLargest = true,
     .Option = "--spam-guard-work",
     .ValueName = "BITS",
     .Help = "The proof of work's leading zero bits (default: 16)",
     .WrittenFor = &WritesSpamGuard,
     .Place = WindowPlace::SpamGuardDialog,
     .Control = "SpinSpamGuardWork",
     .ReadStep = 330,
     .HelpStep = 320,
     .ApplyStep = 300},
    {.Key = "allowedOrigins",
     .Kind = FieldKind::TextList,
     .List = &S::AllowedOrigins,
     .Check = &CheckAllowedOrigin,
     .Option = "--allowed-origin",
     .ValueName = "ORIGIN",
     .Help = "A site whose pages may post to the script (repeatable; default: the script's own host)",
     .WrittenFor = &WritesSpamGuard,
     .Place = WindowPlace::SpamGuardDialog,
     .Control = "EditAllowedOrigins",
     .ReadStep = 350,
     .HelpStep = 330,
     .ApplyStep = 340},
    {.Key = "maxLinks",
     .Kind = FieldKind::Number,
     .Number = &S::MaxLinks,
     .CheckNumber = &CheckMaxLinks,
     .QuotesLargest = true,
     .Option = "--max-links",
     .ValueName = "N",
     .Help = "At most N links in a message (default: no limit)",
     .WrittenFor = &WritesMaxLinks,
     .Place = WindowPlace::SpamGuardDialog,
     // Off (-1) unless the check box beside it is ticked.
     .Control = "SpinMaxLinks",
     .ControlByHand = true,
     .ReadStep = 340,
     .HelpStep = 340,
     .ApplyStep = 310},
};

// Checks that look at several settings together, which the Check of a single row cannot do. Their
// numbers fall between the rows' ReadSteps, each after the fields it needs: CheckStateStoreValues
// compares stateStore (270) with stateStorePasswordFile (280) and so stands at 285, before
// markupStyle at 290. It also does the text check of stateStorePasswordFile, whose row has no
// Check of its own. When a row gets another ReadStep, or a check begins to read another field,
// compare the numbers again.
const SettingsCheck FileChecks[] = {
    {135, &CheckConfiguredTexts},
    {235, &CheckSmtpValues},
    {265, &CheckDkimValues},
    {285, &CheckStateStoreValues},
};

} // namespace

// The rows in table order, which follows none of the three steps; SettingsFieldsBy gives them
// sorted. The span refers to the static table, so it stays valid for the whole run and its rows
// cannot be changed through it.
std::span<const SettingsField> SettingsFields()
{
    // The length comes from the array itself, so a new row needs no count to be kept up.
    return Fields;
}

// Finds a row by its key in the settings file, spelled exactly, capitals included: \"smtpHost\" is
// found, \"smtphost\" and the option \"--smtp-host\" are not. The caller must test for null before
// using the result; otherwise the pointer is into the static table and nobody has to free it.
const SettingsField* SettingsFieldOf(const std::string& key)
{
    // A plain search from the top is enough for a table this small. Keys must be unique, for a
    // second row with the same key would never be reached.
    for (const auto& field : Fields)
        if (key == field.Key)
            return &field;
    // No row has this key. That is an ordinary answer and not an error, so what an unknown key
    // means is left to the caller.
    return nullptr;
}

// Lists the rows in the order of one step, given as a pointer to the member: with
// &SettingsField::ReadStep the list begins with mode (10), singleAddress (20), subjectPrefix (30)
// and recipients (40). No row is filtered out, not even one that does not set the step, as mode
// sets neither HelpStep nor ApplyStep; a caller that wants such rows left out must skip them
// itself.
std::vector<const SettingsField*> SettingsFieldsBy(int SettingsField::*step)
{
    std::vector<const SettingsField*> rows;
    // Pointers into the static table and not copies, so they outlive the vector, and a row found
    // here is the same object SettingsFieldOf returns.
    for (const auto& field : Fields)
        rows.push_back(&field);
    // The step is read from each row through the member pointer, so one comparison serves all
    // three orders. The sort is stable: rows with equal steps, or with the step left at its
    // default, keep the order of the table, and the result is the same on every run.
    std::stable_sort(rows.begin(), rows.end(), [step](auto* a, auto* b) { return a->*step < b->*step; });
    return rows;
}

// Copies the settings whose row has the given place from one object to the other and leaves all
// others in the target alone. The row's Place decides, not its subject: a copy for
// MailServerDialog takes SmtpHost and SmtpPassword but not SmtpTimeLimit, which belongs to
// MoreDeliveryDialog. Nothing is checked on the way, and UsedBy and ControlByHand play no part, so
// the target also gets values that its mode or style does not use.
void CopyFields(const ContactFormSettings& from, ContactFormSettings& to, WindowPlace place)
{
    for (const auto& field : Fields) {
        // This is what keeps one window's values from overwriting those of another. Moving a
        // setting to another window therefore means changing its Place, and the copy follows
        // without a change here.
        if (field.Place != place)
            continue;
        // Kind says which member of the row is meaningful. The cases use that member without a
        // test, so a row must set the one that fits its Kind: Text for FieldKind::Text, Flag for
        // FieldKind::Flag and so on. There is no default label, which lets a compiler warn about a
        // kind without a case; such a kind would copy nothing.
        switch (field.Kind) {
        case FieldKind::Text:
            // The row holds a pointer to a member of ContactFormSettings, and the dot binds
            // tighter than .*, so this reads as to.*(field.Text): the same member in both objects.
            to.*field.Text = from.*field.Text;
            break;
        case FieldKind::Flag:
            to.*field.Flag = from.*field.Flag;
            break;
        case FieldKind::Number:
            to.*field.Number = from.*field.Number;
            break;
        case FieldKind::TextList:
            // The whole list is replaced, not added to; an empty list in the source empties the
            // target's.
            to.*field.List = from.*field.List;
            break;
        case FieldKind::Choice:
            // A choice has no common member type, since each is an enum of its own, so the value
            // travels by its name. For mode, List becomes \"list\" and Choose turns it back into
            // List. The result of Choose is not looked at: a name it refused would leave the
            // target's value as it was, so ChoiceName and Choose of a row must know the same
            // names.
            field.Choose(to, field.ChoiceName(from));
            break;
        case FieldKind::Recipients:
            // The recipients are entries of a name and an address, not plain texts, so no member
            // pointer of the row leads to them and the member is named here. Mode is not touched;
            // it comes over through its own row, which has the same Place.
            to.Recipients = from.Recipients;
            break;
        case FieldKind::Validate:
            // One key stands for four separate flags, so they are copied by name. A further field
            // to validate needs its line here too, or the copy would leave it behind.
            to.ValidateName = from.ValidateName;
            to.ValidateEmail = from.ValidateEmail;
            to.ValidateSubject = from.ValidateSubject;
            to.ValidateMessage = from.ValidateMessage;
            break;
        }
    }
}

// The checks over several settings, in rising order of their numbers, for use together with the
// rows sorted by ReadStep. Like the rows, they live in a static table, and the span stays valid
// for the whole run.
std::span<const SettingsCheck> SettingsFileChecks()
{
    return FileChecks;
}

} // namespace contactform
