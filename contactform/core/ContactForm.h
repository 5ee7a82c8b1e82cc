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

// Taken from the window at each build; texts exactly as typed.
struct ContactFormSettings {
    RecipientMode Mode = RecipientMode::Single;
    std::string SingleAddress;
    std::vector<RecipientEntry> Recipients;
    bool ValidateName = true;
    bool ValidateEmail = true;
    bool ValidateSubject = true;
    bool ValidateMessage = true;
    std::string SubjectPrefix = "[webform]";
    std::string ScriptPath;
};

// The HTML form that posts to the script's file name.
LineList BuildContactFormMarkup(const ContactFormSettings& settings);

// The PHP script that checks the posted fields and sends the mail.
LineList BuildMailHandlerScript(const ContactFormSettings& settings);

// The single address the window shows at start and after Reset, and the one a
// settings file without "singleAddress" gets.
inline constexpr char ExampleRecipientAddress[] = "you@example.com";

// The refusals of a build, in the order the build asks them: the text of the
// error box, or nothing when the settings may be built.
inline constexpr char EmptyRecipientListRefusal[] =
    "You have chossen to use a list of emails, but havn't put any emails in the list";
inline constexpr char NoValidationRefusal[] =
    "You must have at least one 'validation' ticked, preferbly there email address";
std::optional<std::string> CheckBuildSettings(const ContactFormSettings& settings);

} // namespace contactform
