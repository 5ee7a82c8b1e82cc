#include "ContactForm.h"

namespace contactform {

std::optional<std::string> CheckBuildSettings(const ContactFormSettings& settings)
{
    if (settings.Mode == RecipientMode::List && settings.Recipients.empty())
        return EmptyRecipientListRefusal;
    if (!settings.ValidateName && !settings.ValidateEmail && !settings.ValidateSubject && !settings.ValidateMessage)
        return NoValidationRefusal;
    return std::nullopt;
}

} // namespace contactform
