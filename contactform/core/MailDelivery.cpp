// SPDX-License-Identifier: MIT
#include "MailDelivery.h"

#include "Escaping.h"
#include "MailMessage.h"
#include "PhpLibrary.h"

#include "contactform/core/PhpLibraryText.h"

#include "text/TextTemplate.h"

#include <algorithm>
#include <string_view>

namespace contactform::detail {

using sitekit::text::appendTemplate;

namespace {

// Hands the message on, keeping a copy first when asked; $kept tells the
// failure page that the message is safe.
constexpr std::string_view DeliverStartTemplate = R"~(
// Sends the mail; with kept copies, the message is kept first.
function deliver_mail($to, $subject, $body, $headers, &$kept)
{
    $kept = false;
    $headers = mail_headers($to, $subject, $body, $headers);
    $message = mail_message($to, $subject, $body, $headers);
)~";

// Runs before either sending step, so the copy is already written whatever the sending does; $copy
// stays in scope for the outcome step after it.
constexpr std::string_view KeepCopyTemplate = R"~(
    $copy = keep_copy($message);
)~";

// Sets $sent, and $unknown only when sending failed with $failure[2] non-empty. The two log lines
// exclude each other, so an unanswered end of message is not logged as a plain refusal.
constexpr std::string_view SmtpSendTemplate = R"~(
    $sent = smtp_send(⟦Sender⟧, $to, $message, $failure);
    $unknown = !$sent && !empty($failure[2]);
    if ($unknown)
        error_log(log_text("contact form: the mail may or may not have been sent through " . smtp_settings()['host']
            . ": the server did not answer the end of the message in time: $failure[1]"));
    elseif (!$sent)
        error_log(log_text("contact form: the mail was not sent through " . smtp_settings()['host'] . " at step $failure[0]: $failure[1]"));
)~";

// The Envelope mark sits directly against $headers because its value brings its own comma; an
// empty value leaves a call with four arguments.
constexpr std::string_view MailSendTemplate = R"~(
    $sent = php_mail($to, $subject, $body, $headers⟦Envelope⟧);
)~";

// Needs $copy and $sent from the steps before it. $unknown is set only by the SMTP step, so it is
// read through empty(), which accepts an undefined variable on the mail() path. Without a copy, an
// unknown outcome stays a failure.
constexpr std::string_view CopyOutcomeTemplate = R"~(
    copy_outcome($copy, $sent, !empty($unknown));
    $kept = $copy != "";
    // Perhaps delivered, and kept: the visitor need not send it again.
    if (!empty($unknown) && $kept) {
        $kept = "unknown";
        $sent = true;
    }
)~";

constexpr std::string_view DeliverEndTemplate = R"~(
    return $sent;
}

)~";

// Calls smtp_send directly instead of deliver_mail, which has no parameter for the trace. The exit
// code is 0 only when the server accepted the mail; an unknown outcome also ends with 1.
constexpr std::string_view TestMailTemplate = R"~(
// Every line sent and received, as it happens.
$trace = function ($who, $text) {
    echo "$who $text\n";
    flush();
};
$body = quoted_printable_encode(⟦Body⟧);
$headers = mail_headers(⟦To⟧, ⟦Subject⟧, $body,
    "From: " . ⟦From⟧ . "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable");
$message = mail_message(⟦To⟧, ⟦Subject⟧, $body, $headers);
if (smtp_send(⟦From⟧, ⟦To⟧, $message, $failure, $trace)) {
    echo "OK\n";
    exit(0);
}
echo "FAILED $failure[0]: $failure[1]" . (!empty($failure[2]) ? " (the server may have taken the mail all the same)" : "") . "\n";
exit(1);
)~";

} // namespace

std::string EnvelopeArgument(const std::string& sender)
{
    if (sender.empty() || std::count(sender.begin(), sender.end(), '\'') > 1)
        return {};
    return ", " + PhpString("-f" + sender);
}

bool UsesMailDelivery(const ContactFormSettings& settings)
{
    // Either setting is enough: with kept copies but no mail server, deliver_mail is still written
    // and sends through php_mail.
    return !settings.SmtpHost.empty() || !settings.KeepCopies.empty();
}

void AddMailDeliveryFunctions(LineList& lines, const ContactFormSettings& settings, const PhpLibrary& library)
{
    if (!UsesMailDelivery(settings))
        return;
    const bool smtp = !settings.SmtpHost.empty();
    const bool keep = !settings.KeepCopies.empty();
    library.append(lines, php::MailMessage);
    if (keep)
        library.append(lines, php::KeptCopies);
    if (smtp)
        library.append(lines, php::SmtpClient);
    // From here on the templates are pieces of one PHP function body, so their order is the order
    // of execution: keep, send, record the outcome, return.
    appendTemplate(lines, DeliverStartTemplate);
    if (keep)
        appendTemplate(lines, KeepCopyTemplate);
    if (smtp)
        appendTemplate(lines, SmtpSendTemplate, {{"Sender", PhpString(settings.SenderAddress)}});
    else
        appendTemplate(lines, MailSendTemplate, {{"Envelope", EnvelopeArgument(settings.SenderAddress)}});
    if (keep)
        appendTemplate(lines, CopyOutcomeTemplate);
    appendTemplate(lines, DeliverEndTemplate);
}

} // namespace contactform::detail

namespace contactform {

// Needs SmtpHost to be set: with the copies cleared as well, AddMailDeliveryFunctions would write
// nothing and the script's smtp_send would be undefined.
LineList BuildSmtpTestScript(const ContactFormSettings& settings)
{
    using detail::PhpString;
    using sitekit::text::appendTemplate;
    // In list mode the test goes to the first recipient, the same one the mail handler falls back
    // to for an unmatched choice.
    const std::string to = settings.Mode == RecipientMode::List
        ? (settings.Recipients.empty() ? std::string() : settings.Recipients.front().Address)
        : settings.SingleAddress;
    ContactFormSettings smtpOnly = settings;
    smtpOnly.KeepCopies.clear(); // a test mail keeps no copy
    const detail::PhpLibrary library(smtpOnly);
    LineList lines = {"<?php"};
    detail::AddMessageFunctions(lines, smtpOnly, library);
    detail::AddMailDeliveryFunctions(lines, smtpOnly, library);
    appendTemplate(lines, detail::TestMailTemplate,
                   {{"To", PhpString(to)},
                    {"From", PhpString(settings.SenderAddress)},
                    {"Subject", PhpString(TestMailSubject)},
                    {"Body", PhpString(TestMailBody)}});
    return lines;
}

} // namespace contactform
