// SPDX-License-Identifier: MIT
#pragma once
// The spam guard's parts of the form and of the mail-handler script: signed
// tokens with a proof of work fetched by a small script in the form, the
// used tokens kept beside the limits' state, the origin check, the link
// limit, and the guard's own page that gives the visitor's text back in the
// form with a fresh token.

#include "contactform/core/ContactForm.h"

#include <string>

namespace contactform::detail {

// The guard's own page (spamGuard or maxLinks): the form filled in with
// what was posted.
bool HasGuardPage(const ContactFormSettings& settings);

class PhpLibrary;

// PHP definitions with the guard or the link limit (none without): the
// signing secret, which PhpLibrary makes new for each script, lives only in
// them.
void AddSpamGuardFunctions(LineList& lines, const ContactFormSettings& settings, const PhpLibrary& library);

// The checks, run once the posted fields are read as text: a GET
// ?challenge is answered with a token, a post from another origin is
// refused (403), one with too many links or, when `required` holds, without
// a good token gets the guard's page. Each ends the script.
void AddSpamGuardChecks(LineList& lines, const ContactFormSettings& settings, const std::string& required);

// The form's hidden token fields and the place that says "Checking…",
// inside the form; `posted`: in the guard's page, with a fresh token.
void AddSpamGuardFormFields(LineList& lines, const ContactFormSettings& settings, bool posted);
// The script after the form that solves the proof of work.
void AddSpamGuardFormScript(LineList& lines, const ContactFormSettings& settings);

// 32 bytes from the kernel's random source, as 64 hex digits.
std::string RandomSecretHex();

// The form with the fields as they were posted (PHP echoes), in the
// settings' markup style (ContactFormMarkup.cpp).
LineList BuildPostedFormMarkup(const ContactFormSettings& settings);
// The head of a page of the script in the accessible style up to its <main>
// (MailHandlerScript.cpp).
void AddAccessiblePageStart(LineList& lines, const ContactFormSettings& settings, const std::string& title);

} // namespace contactform::detail
