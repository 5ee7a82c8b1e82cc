// SPDX-License-Identifier: MIT
#pragma once
// The settings fields, one row each: the settings file's key, the member of
// ContactFormSettings, the value's check, the pelmora-cli option with its
// help, and the window's control. The settings file (read, check, write),
// pelmora-cli (options, checks, apply) and the window (its refusals before a
// build, the More… dialog's rows, what its pages and dialogs show, read and
// keep) all go through this table, so that a new setting is one row here
// plus its control in the window.
//
// The rows stand in the order of the file's keys. Reading a file, listing
// the options and taking them have always gone in slightly different
// orders, and which of two bad values is refused first is something users
// see; each row therefore says where it comes in each of those three walks
// (ReadStep, HelpStep, ApplyStep). The whole-settings checks that run
// between rows (CheckSmtpValues and the like, and pelmora-cli's checks of
// several options in PelmoraCli.cpp) have steps of their own; a walk takes
// a check before the rows of larger steps. Steps go by tens, so that a new
// row finds room between two others.

#include "contactform/core/ContactForm.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace contactform {

enum class FieldKind {
    Text,       // a string member
    Flag,       // a bool member; its option sets OptionSets
    Number,     // an int member, checked by NumberCheck
    TextList,   // a list of strings, each checked by TextCheck; a repeatable option
    Choice,     // an enum member known by names (ChoiceName, Choose)
    Recipients, // the list of names and addresses
    Validate,   // the four required fields
};

using TextCheck = std::optional<std::string> (*)(const std::string&);
using NumberCheck = std::optional<std::string> (*)(long long);

// Where the window shows a field: the control's object name on a page or in
// a dialog. The gui side maps it to the widget; core knows no widgets.
enum class WindowPlace {
    None,
    FormSetupPage,
    DeliveryPage,
    MainWindow,
    MoreDeliveryDialog,
    MailServerDialog,
    SpamGuardDialog
};

struct SettingsField {
    const char* Key;
    FieldKind Kind;

    // The member, by kind.
    std::string ContactFormSettings::*Text = nullptr;
    bool ContactFormSettings::*Flag = nullptr;
    int ContactFormSettings::*Number = nullptr;
    std::vector<std::string> ContactFormSettings::*List = nullptr;
    std::string (*ChoiceName)(const ContactFormSettings&) = nullptr;
    bool (*Choose)(ContactFormSettings&, const std::string&) = nullptr; // false: no such name

    // The value's check, in words that do not name the field.
    TextCheck Check = nullptr; // a text, each entry of a list, or each recipient's address
    NumberCheck CheckNumber = nullptr;
    // The file's reader checks the text as soon as it is read; the other
    // texts are checked by the whole-settings checks (SettingsFileChecks).
    bool CheckedOnRead = false;
    // A password: its refusal never shows the value.
    bool Secret = false;
    // "\"a\" or \"b\"" for the file's refusal, "a or b" for the option's.
    const char* FileChoices = nullptr;
    const char* OptionChoices = nullptr;
    // The file holds texts of at most LongestSettingText; a choice name that
    // has always been compared without that limit keeps it off.
    bool LengthLimited = true;
    // A number the file gives beyond a long long is quoted as the largest
    // (the spam guard's numbers have always quoted so), not as written.
    bool QuotesLargest = false;

    // pelmora-cli: the option (none: nullptr), its value's name in the help
    // (none for a flag), its help, and what a flag sets.
    const char* Option = nullptr;
    const char* ValueName = nullptr;
    const char* Help = nullptr;
    bool OptionSets = true;
    const char* Excludes = nullptr; // an option that cannot be given with it
    // What else the option changes (--to also picks the single address).
    void (*OptionAlso)(ContactFormSettings&) = nullptr;

    // The file holds the key only for settings that use it (nullptr: always).
    bool (*WrittenFor)(const ContactFormSettings&) = nullptr;

    // The window's control. The window shows and reads it by the row's kind
    // and the control's type (FieldControls on the gui side), but for one
    // whose value is not plain (a radio group that picks a mode, a summary,
    // a combo of captions, a check box with a number beside it), which its
    // page or dialog shows and reads by hand.
    WindowPlace Place = WindowPlace::None;
    const char* Control = nullptr;
    bool ControlByHand = false;
    // The window takes the text without the blanks around it.
    bool Trimmed = false;
    // The window checks the text before a build when the settings use it
    // (nullptr: always), and names it by its label (the gui side's words).
    bool (*UsedBy)(const ContactFormSettings&) = nullptr;

    // Where the row comes in the file's reading, in the help's list of
    // options and when the options are taken; the whole-settings checks
    // interleave by the same numbers.
    int ReadStep = 0;
    int HelpStep = 0;
    int ApplyStep = 0;
};

// Every row, in the order of the file's keys.
std::span<const SettingsField> SettingsFields();

// The row of a key, or nullptr.
const SettingsField* SettingsFieldOf(const std::string& key);

// The rows in the order of one of the walks.
std::vector<const SettingsField*> SettingsFieldsBy(int SettingsField::*step);

// The members of the rows shown at `place` copied from `from` into `to`:
// what a dialog of the window gives back, and nothing else.
void CopyFields(const ContactFormSettings& from, ContactFormSettings& to, WindowPlace place);

// A check of the whole settings that the file's reader runs after the rows
// of smaller ReadStep: the problem names the key.
struct SettingsCheck {
    int ReadStep;
    std::optional<std::string> (*Check)(const ContactFormSettings&);
};
std::span<const SettingsCheck> SettingsFileChecks();

} // namespace contactform
