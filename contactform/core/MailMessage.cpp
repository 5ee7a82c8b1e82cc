// SPDX-License-Identifier: MIT
#include "MailMessage.h"

#include "PhpLibrary.h"

#include "contactform/core/PhpLibraryText.h"

namespace contactform::detail {

// The functions are those of php/message.php.
void AddMessageFunctions(LineList& lines, const ContactFormSettings& settings, const PhpLibrary& library)
{
    // One flag decides both signing blocks, so a script gets php::Dkim and the signed part of the
    // headers together, or neither.
    const bool sign = !settings.DkimDomain.empty();
    library.append(lines, php::MailAddress);
    if (sign)
        library.append(lines, php::Dkim);
    library.append(lines, php::MailHeadersStart);
    // Stands between start and end; without a DkimDomain the end follows the start directly.
    if (sign)
        library.append(lines, php::MailHeadersSigned);
    library.append(lines, php::MailHeadersEnd);
}

} // namespace contactform::detail
