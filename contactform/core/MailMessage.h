// SPDX-License-Identifier: MIT
#pragma once
// The parts of the mail-handler script that finish a message before it is
// handed on, on every delivery path: the visitor's address as a header may
// carry it, the Date and Message-ID, the DKIM signature, and PHP's mail()
// with its failure logged.

#include "contactform/core/ContactForm.h"

namespace contactform::detail {

class PhpLibrary;

// PHP definitions every script (and the window's test mail) has:
//   log_text($text)            one line for the server's error log
//   mail_address($address)     the visitor's address as a header carries it:
//                              "" for none, false for one that cannot be
//                              made one plain ASCII address (an IDN domain
//                              becomes punycode)
//   mail_headers($to, $subject, $body, $headers)  $headers with Date and
//                              Message-ID added, and with dkimDomain the
//                              DKIM-Signature over all of it first
//   php_mail($to, $subject, $body, $headers, $envelope)  mail(), and one
//                              line in the error log when it fails
//   send_mail($to, $subject, $body, $headers, $envelope)  both of them
void AddMessageFunctions(LineList& lines, const ContactFormSettings& settings, const PhpLibrary& library);

} // namespace contactform::detail
