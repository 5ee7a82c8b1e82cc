// SPDX-License-Identifier: MIT
#pragma once
// Pelmora's settings file: the contact form's settings as JSON, read by
// pelmora-cli --settings and read and written by the window.
//
//   { "mode": "single" | "list", "singleAddress": "...",
//     "recipients": [ { "name": "...", "address": "..." }, ... ],
//     "validate": { "name": true, "email": true, "subject": true, "message": true },
//     "subjectPrefix": "...",
//     "senderAddress": "...", "honeypot": false, "maxPerHour": 0,
//     "thankYouUrl": "...", "hideRecipient": false, "hostLookup": true,
//     "smtpHost": "...", "smtpPort": 0, "smtpSecurity": "starttls" | "tls" | "none",
//     "smtpUser": "...", "smtpPassword": "...", "smtpPasswordFile": "...",
//     "smtpCaFile": "...", "keepCopies": "...",
//     "stateStore": "folder" | "redis://..." | "rediss://...", "stateStorePasswordFile": "...",
//     "markupStyle": "classic" | "accessible", "pageLanguage": "en",
//     "spamGuard": false, "spamGuardSeconds": 3, "spamGuardWork": 16,
//     "allowedOrigins": [ "https://www.example.com", ... ], "maxLinks": 2 }
//
// The spam guard's keys are written only when one of them is set, and
// "maxLinks" only with a limit (without it a message may hold any number).
//
// The mail server's password, when given here, is kept in the file as it is
// typed, as it is in the script.
//
// Every key may be left out; it then keeps the value it had. The script
// path is not part of the settings. The keys, their members and checks are
// the rows of the table of settings fields (SettingsFields.h).

#include "contactform/core/ContactForm.h"

#include "platform/Services.h"

#include <optional>
#include <string>

namespace contactform {

// A settings file whose content is refused: what() is
// `Settings file "<full path>": <problem>`.
class SettingsFileError : public platform::Error {
public:
    SettingsFileError(const std::string& path, const std::string& problem);
    const std::string& path() const { return path_; }
    const std::string& problem() const { return problem_; }

private:
    std::string path_;
    std::string problem_;
};

// The longest text value a settings file may hold, in UTF-16 code units:
// what a text box of the window holds. Longer values are refused, never cut.
inline constexpr std::size_t LongestSettingText = 32767;

// The settings of `base` changed by what the file names. Throws
// SettingsFileError for a file that is not JSON, has a key of the wrong type,
// an unknown key or mode, a text longer than LongestSettingText, or a value
// the build refuses (a recipient name with a control character or that
// repeats an earlier one, a bad delivery option, an unknown markup style or a language that is no
// language tag); platform::Error ("Cannot
// open file ...") for a file that cannot be read.
ContactFormSettings ReadSettingsFile(const std::string& path, const ContactFormSettings& base = {});

// The same for the file's content; `path` only names it in messages.
ContactFormSettings SettingsFromJson(const std::string& content, const std::string& path,
                                     const ContactFormSettings& base = {});

// Every key, in the order above, two blanks an indent, LF line ends.
std::string SettingsToJson(const ContactFormSettings& settings);

// Why a file of these settings would be refused when it is read, in the
// reader's words (the key named), or nothing: a text that is not UTF-8 (JSON
// holds no other), or any value the reader refuses. Save asks this before it
// asks for a file, so that a saved file always opens again; what the reader
// accepts, half-done work included, passes.
std::optional<std::string> SettingsFileProblem(const ContactFormSettings& settings);

// Replaces the file with SettingsToJson. Throws SettingsFileError for
// settings with a SettingsFileProblem, platform::Error ("Cannot create file
// ...") when the file cannot be written; the file is then unchanged.
void WriteSettingsFile(const std::string& path, const ContactFormSettings& settings);

} // namespace contactform
