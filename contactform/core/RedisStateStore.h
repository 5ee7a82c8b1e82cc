// SPDX-License-Identifier: MIT
#pragma once
// The script's state in Redis (stateStore a redis:// or rediss:// address):
// the limits' counts and the used form tokens, shared by every web server
// that runs the script, through PHP's redis extension.

#include "contactform/core/ContactForm.h"

#include <string>
#include <string_view>

namespace contactform::detail {

class PhpLibrary;

// PHP definitions the script adds with a Redis state store (none without),
// those of php/redis.php.
// Every call answers within 2 s in all (one deadline from the first
// connection of a post), and none fails open: when Redis cannot be used
// (the extension missing, no connection, the password refused, a read-only
// replica, no answer in time) the exact reason goes to error_log.
//
//   redis_state_take_place($visitor, $perVisitor, $all)
//       one atomic step on Redis: false when the mail may go (its place in
//       both counts taken), else "visitor" or "all" (that limit is reached)
//       or "unchecked" (the reason logged); a limit of 0 counts nothing
//   redis_state_give_back()
//       a mail that was not sent returns the place the last take took
//   redis_state_use_token($token, $ttl)
//       true the first time the token is used (kept $ttl seconds), false
//       when it was used before, "unchecked" when Redis could not tell
void AddRedisStateStoreFunctions(LineList& lines, const ContactFormSettings& settings, const PhpLibrary& library);

// The sending with the limits counted in Redis: the counterpart of the
// folder's call site, with the same marks (Keyword, Proxies, PerVisitor,
// All, Send).
extern const std::string_view RedisLimitSendTemplate;

// What every key of this form starts with: the form's identity, so that
// several forms share one Redis. A rebuilt script keeps it unless what
// makes the form (its recipients, fields, texts, delivery) changed; the
// limits' values and the mail server's password are not part of it.
std::string StateKeyPrefix(const ContactFormSettings& settings);

} // namespace contactform::detail
