#pragma once
// The contact form: its settings and the two generators that turn them into
// the form markup for the user's page and the mail-handler script.

#include "platform/LineList.h"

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

} // namespace contactform
