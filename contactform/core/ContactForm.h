#pragma once
// The contact form: its settings and the two generators that turn them into
// the form markup for the user's page and the mail-handler script.

#include "platform/LineList.h"

#include <optional>
#include <string>
#include <vector>

namespace contactform {

using platform::LineList;

enum class RecipientMode { Single, List };

struct RecipientEntry {
    std::string Name;    // shown to the visitor in the recipient choice
    std::string Address; // where the mail goes
    bool operator==(const RecipientEntry&) const = default;
};

// The single address the window shows at start and after Reset.
inline constexpr char ExampleRecipientAddress[] = "you@example.com";

// Taken from the window at each build; texts exactly as typed. The values
// given here are the ones the window starts with and Reset restores, and the
// ones pelmora-cli starts from.
struct ContactFormSettings {
    RecipientMode Mode = RecipientMode::Single;
    std::string SingleAddress = ExampleRecipientAddress;
    std::vector<RecipientEntry> Recipients;
    bool ValidateName = true;
    bool ValidateEmail = true;
    bool ValidateSubject = true;
    bool ValidateMessage = true;
    std::string SubjectPrefix = "[webform]";
    std::string ScriptPath;

    // Delivery options, all off by default.
    std::string SenderAddress; // non-empty: From is this address, Reply-To the visitor
    bool Honeypot = false;     // a field people never see; a post that fills it sends nothing
    int MaxPerHour = 0;        // mails per visitor address in any hour; 0: no limit
    std::string ThankYouUrl;   // non-empty: a sent mail is answered by a redirect there
    bool HideRecipient = false; // the success page does not show the recipient's address

    bool operator==(const ContactFormSettings&) const = default;
};

// The form's trap field with the honeypot option: people never see or reach
// it, programs that fill in every field do.
inline constexpr char HoneypotField[] = "website";

// The HTML form that posts to the script's file name.
LineList BuildContactFormMarkup(const ContactFormSettings& settings);

// The PHP script that checks the posted fields and sends the mail.
LineList BuildMailHandlerScript(const ContactFormSettings& settings);

// The refusals of a build, in the order the build asks them: the text of the
// error box, or nothing when the settings may be built.
inline constexpr char EmptyRecipientListRefusal[] =
    "You have chossen to use a list of emails, but havn't put any emails in the list";
inline constexpr char NoValidationRefusal[] =
    "You must have at least one 'validation' ticked, preferbly there email address";
std::optional<std::string> CheckBuildSettings(const ContactFormSettings& settings);

} // namespace contactform
