// SPDX-License-Identifier: MIT
#pragma once
// The contact form: its settings and the two generators that turn them into
// the form markup for the user's page and the mail-handler script.

#include "text/LineList.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace contactform {

using sitekit::text::LineList;

enum class RecipientMode { Single, List };

// The state store of a script that keeps its counts on the web server itself.
inline constexpr char StateStoreFolder[] = "folder";

// How the script talks to the mail server: STARTTLS on a plain connection,
// TLS from the first byte, or no encryption at all.
enum class SmtpSecurity { StartTls, Tls, None };
// Classic is the markup the program always wrote; Accessible is the same form
// and pages in today's HTML, usable with a screen reader, a keyboard alone
// and on a phone.
enum class MarkupStyle { Classic, Accessible };

struct RecipientEntry {
    std::string Name;    // shown to the visitor in the recipient choice
    std::string Address; // where the mail goes
    bool operator==(const RecipientEntry&) const = default;
};

// The single address the window shows at start and after Reset.
inline constexpr char ExampleRecipientAddress[] = "you@example.com";

// Taken from the window at each build; texts exactly as typed. The values
// given here are the ones the window starts with and Reset restores, and the
// ones pelmora-cli starts from.
struct ContactFormSettings {
    RecipientMode Mode = RecipientMode::Single;
    std::string SingleAddress = ExampleRecipientAddress;
    std::vector<RecipientEntry> Recipients;
    bool ValidateName = true;
    bool ValidateEmail = true;
    bool ValidateSubject = true;
    bool ValidateMessage = true;
    std::string SubjectPrefix = "[webform]";
    std::string ScriptPath;

    // Delivery options, all off by default.
    std::string SenderAddress; // non-empty: From is this address, Reply-To the visitor
    bool Honeypot = false;     // a field people never see; a post that fills it sends nothing
    int MaxPerHour = 0;        // mails per visitor address in any hour; 0: no limit
    int MaxPerHourAll = 0;     // mails from all visitors together in any hour; 0: no limit
    // Reverse proxies (IPv4 or IPv6 addresses) in front of the web server:
    // from them, the visitor is taken from X-Forwarded-For.
    std::vector<std::string> TrustedProxies;
    std::string ThankYouUrl;    // non-empty: a sent mail is answered by a redirect there
    bool HideRecipient = false; // the success page does not show the recipient's address
    // The mail's Host line names the visitor's host, looked up at each post
    // (reverse DNS, as long as the resolver takes); false: the address alone,
    // so that no post waits for the resolver.
    bool HostLookup = true;

    // Mail through the site's own mail server instead of PHP's mail(); an
    // empty host keeps mail().
    std::string SmtpHost;
    int SmtpPort = 0; // 0: the security's usual port
    SmtpSecurity Security = SmtpSecurity::StartTls;
    std::string SmtpUser;         // empty: no AUTH
    std::string SmtpPassword;     // kept in the script
    std::string SmtpPasswordFile; // or read from this file on the server at each post
    std::string SmtpCaFile;       // empty: the server's own trusted certificates
    // Seconds the whole session with the mail server may take, counted from
    // the post's arrival: web servers give up on a page after about 60.
    int SmtpTimeLimit = 50;
    // A folder on the server that keeps a copy of every post that passes the
    // checks, whatever becomes of its delivery; empty: no copies.
    std::string KeepCopies;
    // Megabytes the kept copies may take together; a post beyond is still
    // sent, without a copy, and the reason logged.
    int KeepCopiesLimitMb = 200;
    // DKIM signing by the script, for a host that does not sign the mail of
    // the sender's domain; an empty domain signs nothing. The key is a PEM
    // file on the web server, outside the web root, read at each post.
    std::string DkimDomain;
    std::string DkimSelector;
    std::string DkimKeyFile;
    // Where the limits keep their counts: "folder" (a folder of the web
    // server's own), or a Redis address that several web servers share (see
    // StateStoreAddress); the Redis password is read from this file on the
    // server at each post.
    std::string StateStore = StateStoreFolder;
    std::string StateStorePasswordFile;
    MarkupStyle Style = MarkupStyle::Classic;
    std::string PageLanguage = "en"; // the lang of the script's pages in the accessible style

    // The spam guard, off by default: a post is sent only with a token the
    // script signed, that is SpamGuardSeconds old or more, was not used
    // before and, when the form's script fetched it, carries its proof of
    // work; and only from a page of the allowed origins.
    bool SpamGuard = false;
    int SpamGuardSeconds = 3;
    int SpamGuardWork = 16; // leading zero bits of the proof's SHA-256
    // "https://www.example.com" and the like; empty: the host the script is
    // served from.
    std::vector<std::string> AllowedOrigins;
    int MaxLinks = -1; // links a message may hold; -1: no limit

    bool operator==(const ContactFormSettings&) const = default;
};

// Bytes one kept copy may have: far more than a message typed into a form.
inline constexpr long long KeptCopyLimit = 4 << 20;

// The form's trap field with the honeypot option: people never see or reach
// it, programs that fill in every field do.
inline constexpr char HoneypotField[] = "website";

// The HTML form that posts to the script's file name.
LineList BuildContactFormMarkup(const ContactFormSettings& settings);

// The PHP script that checks the posted fields and sends the mail.
LineList BuildMailHandlerScript(const ContactFormSettings& settings);
// How a file written from these settings is written: with the mail server's
// password in it (the script, a settings file), readable by its owner alone.
platform::WriteMode FileModeFor(const ContactFormSettings& settings);

// A PHP command-line script that sends one test mail to the recipient (the
// first of a list) through the configured mail server, with the same code as
// the mail-handler script. It prints every step as it happens, one a line:
// "- " a note, "C " what was sent (never the password), "S " what the
// server answered; then "OK", or "FAILED <step>: <reply>" and exit status 1.
inline constexpr char TestMailSubject[] = "Test mail from your contact form";
inline constexpr char TestMailBody[] =
    "This mail was sent through your mail server by the contact form's own code, to test its settings.\n";
LineList BuildSmtpTestScript(const ContactFormSettings& settings);

// A PHP command-line script that tries the Redis state store with the
// script's own code: it connects, runs the limits' step for a visitor of
// its own (and gives the place back) and keeps a token that soon expires.
// It prints "- " notes, then "OK", or "FAILED <what happened>" and exit
// status 1. Nothing for the folder store.
LineList BuildStateStoreTestScript(const ContactFormSettings& settings);

// The refusals of a build, in the order the build asks them: the text of the
// error box, or nothing when the settings may be built.
inline constexpr char EmptyRecipientListRefusal[] =
    "You have chossen to use a list of emails, but havn't put any emails in the list";
inline constexpr char NoValidationRefusal[] =
    "You must have at least one 'validation' ticked, preferbly there email address";
inline constexpr char SmtpWithoutSenderRefusal[] =
    "Mail through a mail server (\"smtpHost\") needs a sender address (\"senderAddress\"): the server is told "
    "who sends each mail, and that must be an address of your site.";
std::optional<std::string> CheckBuildSettings(const ContactFormSettings& settings);

// Texts and numbers that the generated form or script could not carry out
// are refused wherever they are entered: the problem in words, or nothing
// when the value is fine.

// The name `name` for the entry at `index` of `list` (an index at the end
// for a new entry): one line of UTF-8 text, and no other entry's name, so
// that the visitor's choice picks exactly one entry. The message names the
// entry by its number.
std::optional<std::string> CheckRecipientName(const std::vector<RecipientEntry>& list, size_t index,
                                              const std::string& name);
// Every name of the list against the entries before it.
std::optional<std::string> CheckRecipientNames(const std::vector<RecipientEntry>& list);

// The delivery options one at a time; the problem does not name the option,
// so that each place can name it as the user knows it (and a limit's
// problem leaves out the value, which each place shows as it was given).
std::optional<std::string> CheckSenderAddress(const std::string& address);
// At most ThankYouUrlLimit bytes: the redirect's header must fit the
// buffers of the servers in front of PHP.
inline constexpr size_t ThankYouUrlLimit = 2000;
std::optional<std::string> CheckThankYouUrl(const std::string& url);
std::optional<std::string> CheckMaxPerHour(long long limit);          // maxPerHour and maxPerHourAll
std::optional<std::string> CheckSmtpTimeLimit(long long seconds);     // 1 to 600
std::optional<std::string> CheckKeepCopiesLimit(long long megabytes); // 1 to 1,048,576
// An IPv4 or IPv6 address, as the connection's address gives it.
std::optional<std::string> CheckTrustedProxy(const std::string& address);

// The texts the script writes into its strings and the mail's headers (the
// single address, each recipient's address, the subject prefix, and the
// mail server's texts): one line of UTF-8 text, without the option named.
std::optional<std::string> CheckConfiguredText(const std::string& text);
// The first of those texts that is refused, named by its settings key
// ("singleAddress", "recipients[2].address", "subjectPrefix").
std::optional<std::string> CheckConfiguredTexts(const ContactFormSettings& settings);
std::optional<std::string> CheckPageLanguage(const std::string& language);

// The spam guard's numbers and origins, one at a time as above: the
// seconds a token must wait, the proof's bits, the links a message may hold
// (no limit is not a number here), and an origin: http or https, a host and
// an optional port, no path.
inline constexpr int LongestSpamGuardWait = 3600;
inline constexpr int LargestSpamGuardWork = 32;
std::optional<std::string> CheckSpamGuardSeconds(long long seconds);
std::optional<std::string> CheckSpamGuardWork(long long bits);
std::optional<std::string> CheckMaxLinks(long long links);
std::optional<std::string> CheckAllowedOrigin(const std::string& origin);
// A Redis address as stateStore takes it: redis://[USER@]HOST[:PORT][/DB],
// or rediss://… for TLS. HOST is a name, an IPv4 address or an IPv6 address
// in brackets; the password never is part of it.
struct StateStoreAddress {
    bool Tls = false;
    std::string User; // empty: the default user
    std::string Host; // without brackets
    int Port = 6379;
    int Database = 0;
};
// The address, or nothing for "folder"; the problem in words for anything
// else (the option not named).
std::optional<std::string> CheckStateStore(const std::string& store);
std::optional<StateStoreAddress> ParseStateStore(const std::string& store);
bool UsesRedisStateStore(const ContactFormSettings& settings);
// The store and its password file, named by their keys.
std::optional<std::string> CheckStateStoreValues(const ContactFormSettings& settings);

// The settings-file and command-line names of the markup styles.
std::string MarkupStyleName(MarkupStyle style);
std::optional<MarkupStyle> MarkupStyleNamed(const std::string& name);

// The mail server's settings, one at a time as above.
std::optional<std::string> CheckSmtpHost(const std::string& host);
std::optional<std::string> CheckSmtpPort(long long port);
// "starttls", "tls" or "none".
std::optional<SmtpSecurity> SmtpSecurityFromName(const std::string& name);
const char* SmtpSecurityName(SmtpSecurity security);
// The user, the password and the three paths on the server: one line of
// UTF-8 text each.
std::optional<std::string> CheckSmtpText(const std::string& text);
inline constexpr char SmtpPasswordTwiceRefusal[] =
    "\"smtpPassword\" and \"smtpPasswordFile\" are both given: the password is kept in the script or read "
    "from the file, not both.";
// Every mail server setting and the kept copies' folder, named by its key.
std::optional<std::string> CheckSmtpValues(const ContactFormSettings& settings);
// The recipient whose domain the sender address shares without being that
// very address (filters take a Reply-To of another domain on such a mail for
// a forgery: rspamd's SPOOF_REPLYTO scores it 6), or nothing.
std::optional<std::string> RecipientSharingSenderDomain(const ContactFormSettings& settings);

// The DKIM settings, named by their keys: a domain and a selector of DNS
// labels in ASCII, and with a domain, a selector and a key file.
inline constexpr char DkimIncompleteRefusal[] =
    "DKIM signing (\"dkimDomain\") needs a selector (\"dkimSelector\") and the private key's file on the web "
    "server (\"dkimKeyFile\").";
std::optional<std::string> CheckDkimValues(const ContactFormSettings& settings);
// The port the script connects to: the one given, or the security's usual one.
int EffectiveSmtpPort(const ContactFormSettings& settings);

// Values quoted in a message are cut to this many characters and "…", so that
// a message stays short whatever a file or a text box holds.
inline constexpr std::size_t LongestQuotedValue = 200;
// The text cut so, between UTF-8 characters; the text itself when it is short.
std::string CutForMessage(std::string_view text, std::size_t longest = LongestQuotedValue);
// A value as a message quotes it: cut so, in double quotes, its control
// characters as escapes (\n, \t, \x1B) so that the user sees where they are.
std::string QuoteForMessage(std::string_view text);

} // namespace contactform
