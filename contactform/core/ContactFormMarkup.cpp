// SPDX-License-Identifier: MIT
#include "ContactForm.h"
#include "Escaping.h"
#include "SpamGuard.h"

#include "platform/Paths.h"
#include "text/TextTemplate.h"

#include <string_view>

namespace contactform {

using detail::FileAddressAttribute;
using detail::HtmlEscaped;
using detail::PhpString;
using sitekit::text::appendTemplate;

namespace {

// The accessible form's look: every class starts with "contact-form", so a
// site restyles the form by its own rules for these classes, and the form
// takes nothing from the site's other rules that it depends on. The form
// grows with the page up to a comfortable line length; fields keep text of
// at least 16 px, which phones show without zooming in; the focus mark is
// drawn outside the field so that it shows on any background.
constexpr std::string_view AccessibleStyleTemplate = R"~(
<style>
.contact-form { box-sizing: border-box; width: 100%; max-width: 36rem; font-family: Verdana, Geneva, sans-serif; line-height: 1.4; color: #1a1a1a; }
.contact-form-field { margin: 0 0 1rem; }
.contact-form label { display: block; margin: 0 0 0.25rem; font-weight: bold; }
.contact-form input, .contact-form select, .contact-form textarea { box-sizing: border-box; width: 100%; max-width: 100%; margin: 0; padding: 0.5rem; border: 1px solid #767676; border-radius: 0; background: #ffffff; color: #1a1a1a; font-family: inherit; font-size: 16px; font-size: max(16px, 1rem); }
.contact-form textarea { min-height: 10rem; resize: vertical; }
.contact-form button { margin: 0; padding: 0.5rem 1.5rem; border: 1px solid #1a1a1a; border-radius: 0; background: #ffffff; color: #1a1a1a; font-family: inherit; font-size: 16px; font-size: max(16px, 1rem); cursor: pointer; }
.contact-form input:focus, .contact-form select:focus, .contact-form textarea:focus, .contact-form button:focus { outline: 3px solid #1a5fb4; outline-offset: 2px; }
.contact-form-trap { position: absolute; left: -10000px; width: 1px; height: 1px; overflow: hidden; }
</style>
)~";

constexpr std::string_view AccessibleFormStartTemplate = R"~(
<form class="contact-form" method="post" action="⟦Action⟧" accept-charset="UTF-8">
)~";

constexpr std::string_view AccessibleRecipientStartTemplate = R"~(
<div class="contact-form-field">
<label for="contact-form-sendto">Send to:</label>
<select id="contact-form-sendto" name="sendto">
)~";

constexpr std::string_view AccessibleRecipientEndTemplate = R"~(
</select>
</div>
)~";

// The captions are the classic form's; a field the script does not require
// says so in its label, and a required one is checked by the browser before
// it posts (the script checks again).
constexpr std::string_view AccessibleFieldsTemplate = R"~(
<div class="contact-form-field">
<label for="contact-form-name">Your Name:⟦NameNote⟧</label>
<input type="text" id="contact-form-name" name="name" autocomplete="name"⟦NameValue⟧⟦NameRequired⟧>
</div>
<div class="contact-form-field">
<label for="contact-form-email">Your E-mail Address:⟦EmailNote⟧</label>
<input type="email" id="contact-form-email" name="email" autocomplete="email"⟦EmailValue⟧⟦EmailRequired⟧>
</div>
<div class="contact-form-field">
<label for="contact-form-subject">Subject:⟦SubjectNote⟧</label>
<input type="text" id="contact-form-subject" name="subject"⟦SubjectValue⟧⟦SubjectRequired⟧>
</div>
<div class="contact-form-field">
<label for="contact-form-message">Message:⟦MessageNote⟧</label>
<textarea id="contact-form-message" name="message" rows="10"⟦MessageRequired⟧>⟦MessageValue⟧</textarea>
</div>
)~";

// The trap field: out of sight, out of the Tab order and hidden from screen
// readers; a text browser, which shows it, also shows what to do with it.
constexpr std::string_view AccessibleHoneypotTemplate = R"~(
<div class="contact-form-trap" aria-hidden="true">
<label for="contact-form-⟦Field⟧">Leave this field empty</label>
<input type="text" id="contact-form-⟦Field⟧" name="⟦Field⟧" value="" tabindex="-1" autocomplete="off">
</div>
)~";

constexpr std::string_view AccessibleButtonTemplate = R"~(
<div class="contact-form-field">
<button type="submit">send</button>
)~";

constexpr std::string_view AccessibleFormEndTemplate = R"~(
</div>
</form>
)~";

// Each option carries its entry's name as an explicit value: without one the
// browser would post the option's text with its blanks trimmed and collapsed,
// and the script could not tell which entry was chosen.
// In the guard's page (`posted`) the option the visitor chose is selected.
std::string RecipientOption(const RecipientEntry& entry, bool selected, bool posted = false)
{
    const std::string name = HtmlEscaped(entry.Name);
    const std::string start = posted ? "<option<?php guard_selected(" + PhpString(entry.Name) + "); ?>"
        : selected                   ? "<option selected"
                                     : "<option";
    return start + " value=\"" + name + "\">" + name + "</option>";
}

// The value attribute of a field in the guard's page, which gives the
// visitor's text back; nothing in the form itself.
std::string PostedValue(bool posted, const char* field)
{
    return posted ? std::string(R"( value="<?php guard_value(')") + field + R"('); ?>")" : std::string();
}

// The message in the guard's page, after a line break of its own: HTML
// drops the one right after <textarea>, so a message that starts with one
// keeps it.
std::string PostedMessage(bool posted)
{
    return posted ? R"(<?php guard_value('message', "\n"); ?>)" : "";
}

LineList BuildAccessibleFormMarkup(const ContactFormSettings& settings, bool posted)
{
    LineList lines;
    appendTemplate(lines, AccessibleStyleTemplate);
    appendTemplate(lines, AccessibleFormStartTemplate,
                   {{"Action", FileAddressAttribute(platform::fileNameOf(settings.ScriptPath))}});
    if (settings.Mode == RecipientMode::List) {
        appendTemplate(lines, AccessibleRecipientStartTemplate);
        for (size_t i = 0; i < settings.Recipients.size(); ++i)
            lines.push_back(RecipientOption(settings.Recipients[i], i == 0, posted));
        appendTemplate(lines, AccessibleRecipientEndTemplate);
    }
    const auto note = [](bool required) {
        return required ? "" : R"( <span class="contact-form-note">(optional)</span>)";
    };
    const auto attribute = [](bool required) { return required ? " required" : ""; };
    appendTemplate(lines, AccessibleFieldsTemplate,
                   {{"NameNote", note(settings.ValidateName)},
                    {"NameRequired", attribute(settings.ValidateName)},
                    {"NameValue", PostedValue(posted, "name")},
                    {"EmailValue", PostedValue(posted, "email")},
                    {"SubjectValue", PostedValue(posted, "subject")},
                    {"MessageValue", PostedMessage(posted)},
                    {"EmailNote", note(settings.ValidateEmail)},
                    {"EmailRequired", attribute(settings.ValidateEmail)},
                    {"SubjectNote", note(settings.ValidateSubject)},
                    {"SubjectRequired", attribute(settings.ValidateSubject)},
                    {"MessageNote", note(settings.ValidateMessage)},
                    {"MessageRequired", attribute(settings.ValidateMessage)}});
    if (settings.Honeypot)
        appendTemplate(lines, AccessibleHoneypotTemplate, {{"Field", HoneypotField}});
    appendTemplate(lines, AccessibleButtonTemplate);
    detail::AddSpamGuardFormFields(lines, settings, posted);
    appendTemplate(lines, AccessibleFormEndTemplate);
    detail::AddSpamGuardFormScript(lines, settings);
    return lines;
}

// The form in either style; `posted`: in the guard's page of the script,
// filled in with what was posted.
LineList BuildFormMarkup(const ContactFormSettings& settings, bool posted)
{
    if (settings.Style == MarkupStyle::Accessible)
        return BuildAccessibleFormMarkup(settings, posted);
    LineList lines;
    auto add = [&lines](std::string line) { lines.push_back(std::move(line)); };

    add(R"(<font face="verdana" size="1">)");
    // The script reads every field as UTF-8, whatever the page's own encoding.
    add(R"(<form method="post" action=")" + FileAddressAttribute(platform::fileNameOf(settings.ScriptPath))
        + R"(" accept-charset="UTF-8">)");
    if (settings.Mode == RecipientMode::List) {
        add(R"(Send to:<br>)");
        add(R"(<select size="1" name="sendto" style="border: 1px solid #cccccc; background-color: #ffffff;" size="26">)");
        for (size_t i = 0; i < settings.Recipients.size(); ++i)
            add(RecipientOption(settings.Recipients[i], i == 0, posted));
        add(R"(</select>)");
        add(R"(<p>)");
    }
    add(R"(Your Name:<br>)");
    add(R"(<input type="text" name="name")" + PostedValue(posted, "name")
        + R"( style="border: 1px solid #cccccc; background-color: #ffffff;" size="26"><br><br>)");
    add(R"(Your E-mail Address:<br>)");
    add(R"(<input type="text" name="email")" + PostedValue(posted, "email")
        + R"( style="border: 1px solid #cccccc; background-color: #ffffff;" size="26"><br><br>)");
    add(R"(Subject:<br>)");
    add(R"(<input type="text" name="subject")" + PostedValue(posted, "subject")
        + R"( style="border: 1px solid #cccccc; background-color: #ffffff;" size="48"><br><br>)");
    add(R"(Message:<br>)");
    add(R"(<textarea name="message" cols="40" rows="10" style="border: 1px solid #cccccc; background-color: #ffffff;">)"
        + PostedMessage(posted) + "</textarea>");
    if (settings.Honeypot) {
        // Out of sight and out of the Tab order, but not type=hidden, which
        // programs that fill in forms know to leave alone. Text browsers
        // show it and screen readers read it, so its label tells people to
        // leave it alone.
        add(std::string(
                R"(<label style="position: absolute; left: -10000px; width: 1px; height: 1px; overflow: hidden;">Leave this field empty <input type="text" name=")")
            + HoneypotField + R"(" value="" tabindex="-1" autocomplete="off"></label>)");
    }
    add(R"(<br><br>)");
    add(R"(<input type="submit" value="send" style="border: 1px solid #cccccc; background-color: #ffffff;">)");
    detail::AddSpamGuardFormFields(lines, settings, posted);
    add(R"(</p>)");
    add(R"(</form>)");
    detail::AddSpamGuardFormScript(lines, settings);
    add(R"(</font>)");
    return lines;
}

} // namespace

LineList BuildContactFormMarkup(const ContactFormSettings& settings)
{
    return BuildFormMarkup(settings, false);
}

LineList detail::BuildPostedFormMarkup(const ContactFormSettings& settings)
{
    return BuildFormMarkup(settings, true);
}

} // namespace contactform
