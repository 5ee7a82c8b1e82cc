// SPDX-License-Identifier: MIT
#include "PhpLibrary.h"

#include "Escaping.h"
#include "RedisStateStore.h"
#include "SpamGuard.h"

#include "text/TextTemplate.h"

namespace contactform::detail {

// Turns the settings into pairs of a name and its PHP text once, which append then fills into
// whichever block a generator asks for. Texts from the settings go through PhpString, numbers and
// truth values are written bare. Megabytes become bytes by a shift of 20, in long long so that
// 2048 and more do not overflow an int: 200 gives 209715200. With SpamGuard each new object draws
// its own secret, so the blocks of one script must come from one PhpLibrary to share it.
PhpLibrary::PhpLibrary(const ContactFormSettings& s)
{
    const auto at = s.SenderAddress.rfind('@');
    // For the folder, or an address that does not parse, host, port, TLS, user and database keep
    // the defaults of StateStoreAddress, so the rows exist for every script.
    const StateStoreAddress redis = ParseStateStore(s.StateStore).value_or(StateStoreAddress{});
    // The configuration: one row per SETTING_<NAME> of php/*.php, each value
    // as PHP writes it.
    values_ = {
        {"SENDER_DOMAIN", PhpString(at == std::string::npos ? "" : s.SenderAddress.substr(at + 1))},
        {"DKIM_KEY_FILE", PhpString(s.DkimKeyFile)},
        {"DKIM_DOMAIN", PhpString(s.DkimDomain)},
        {"DKIM_SELECTOR", PhpString(s.DkimSelector)},
        {"KEEP_COPIES", PhpString(s.KeepCopies)},
        {"KEEP_COPIES_LIMIT", std::to_string(static_cast<long long>(s.KeepCopiesLimitMb) << 20)},
        {"KEPT_COPY_LIMIT", std::to_string(KeptCopyLimit)},
        {"SMTP_HOST", PhpString(s.SmtpHost)},
        {"SMTP_PORT", std::to_string(EffectiveSmtpPort(s))},
        {"SMTP_SECURITY", PhpString(SmtpSecurityName(s.Security))},
        {"SMTP_USER", PhpString(s.SmtpUser)},
        {"SMTP_PASSWORD", PhpString(s.SmtpPassword)},
        {"SMTP_PASSWORD_FILE", PhpString(s.SmtpPasswordFile)},
        {"SMTP_CA_FILE", PhpString(s.SmtpCaFile)},
        {"SMTP_TIME_LIMIT", std::to_string(s.SmtpTimeLimit)},
        {"REDIS_HOST", PhpString(redis.Host)},
        {"REDIS_PORT", std::to_string(redis.Port)},
        {"REDIS_TLS", redis.Tls ? "true" : "false"},
        {"REDIS_USER", PhpString(redis.User)},
        {"REDIS_DATABASE", std::to_string(redis.Database)},
        {"REDIS_PASSWORD_FILE", PhpString(s.StateStorePasswordFile)},
        {"REDIS_PREFIX", PhpString(StateKeyPrefix(s))},
        {"GUARD_SECRET", s.SpamGuard ? "'" + RandomSecretHex() + "'" : "''"},
        {"GUARD_WORK", std::to_string(s.SpamGuardWork)},
        {"GUARD_SECONDS", std::to_string(s.SpamGuardSeconds)},
    };
}

// Offers the whole table to the block, whichever names it uses, and leaves values_ unchanged, so
// one object serves block after block.
void PhpLibrary::append(LineList& lines, std::string_view block) const
{
    std::vector<sitekit::text::TemplateValue> values;
    values.reserve(values_.size());
    for (const auto& [name, text] : values_)
        values.push_back({name, text});
    sitekit::text::appendTemplate(lines, block, values);
}

} // namespace contactform::detail
