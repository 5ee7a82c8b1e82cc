// SPDX-License-Identifier: MIT
#pragma once
// The parts of the mail-handler script that hand a mail on: the whole
// message as the mail() path sends it, the kept copy, and delivery through
// the site's mail server (SMTP) with PHP's own OpenSSL streams. The same code
// runs in the uploaded script and in the window's test mail.

#include "contactform/core/ContactForm.h"

#include <string>

namespace contactform::detail {

class PhpLibrary;

// The fifth argument of mail(), with its comma: with a sender address, the
// envelope sender (-f), so that the mail passes the checks that compare it
// with the sending domain. mail() hands it to the shell through
// escapeshellcmd, which leaves a pair of apostrophes unescaped for the shell
// to drop: such an address keeps the host's default envelope, as does no
// sender address.
std::string EnvelopeArgument(const std::string& sender);

// With smtpHost or keepCopies the script sends through deliver_mail().
bool UsesMailDelivery(const ContactFormSettings& settings);

// PHP definitions the script's first lines add with smtpHost or keepCopies
// (none without), beside those of AddMessageFunctions (MailMessage.h); the
// functions are those of php/delivery.php:
//   mail_message($to, $subject, $body, $headers)  the bytes mail() would send
//   keep_copy($message)        with keepCopies: the copy's name without its
//                              ending, or "" when it could not be kept (the
//                              reason logged): the folder unsafe, the bound
//                              reached, or the copy not written whole
//   copy_outcome($copy, $sent, $unknown)  renames the copy to tell how it went
//   smtp_send($from, $to, $message, &$failure, $trace)  with smtpHost: one
//                              session within smtpTimeLimit of the post;
//                              $failure[2] tells that the server may have
//                              taken the message (no answer to its end)
//   deliver_mail($to, $subject, $body, $headers, &$kept)  all of it: $kept
//                              tells that the message is in the folder, and
//                              is "unknown" (with true returned) when the
//                              server may have taken it
void AddMailDeliveryFunctions(LineList& lines, const ContactFormSettings& settings, const PhpLibrary& library);

} // namespace contactform::detail
