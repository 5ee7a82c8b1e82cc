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
    std::string SenderAddress;  // non-empty: From is this address, Reply-To the visitor
    bool Honeypot = false;      // a field people never see; a post that fills it sends nothing
    int MaxPerHour = 0;         // mails per visitor address in any hour; 0: no limit
    std::string ThankYouUrl;    // non-empty: a sent mail is answered by a redirect there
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

// Texts and numbers that the generated form or script could not carry out
// are refused wherever they are entered: the problem in words, or nothing
// when the value is fine.

// The name `name` for the entry at `index` of `list` (an index at the end
// for a new entry): one line of UTF-8 text, and no other entry's name, so
// that the visitor's choice picks exactly one entry. The message names the
// entry by its number.
std::optional<std::string> CheckRecipientName(const std::vector<RecipientEntry>& list, size_t index,
                                              const std::string& name);
// Every name of the list against the entries before it.
std::optional<std::string> CheckRecipientNames(const std::vector<RecipientEntry>& list);

// The delivery options one at a time; the problem does not name the option,
// so that each place can name it as the user knows it (and a limit's
// problem leaves out the value, which each place shows as it was given).
std::optional<std::string> CheckSenderAddress(const std::string& address);
std::optional<std::string> CheckThankYouUrl(const std::string& url);
std::optional<std::string> CheckMaxPerHour(long long limit);

// The first problem of the recipient names and the delivery options, with
// the option named by its settings key.
std::optional<std::string> CheckSettingsValues(const ContactFormSettings& settings);

} // namespace contactform
