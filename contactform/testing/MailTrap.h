// SPDX-License-Identifier: MIT
#pragma once
// Mails as a strict mail program reads them, the sendmail stand-in that
// catches what PHP sends, and an independent DKIM check.

#include "testing/Files.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace webtest {

// One mail as the sendmail stand-in received it, and as a strict mail
// program reads it (Python's email package with its strict policy).
struct Mail {
    std::string raw;
    std::vector<std::pair<std::string, std::string>> headers; // in order, names as sent
    std::string body;

    // What makes the mail not well-formed: defects, 8-bit bytes in the
    // header block, lines over 998 octets, line ends other than CR LF.
    std::vector<std::string> problems;
    std::vector<std::pair<std::string, std::string>> decodedHeaders; // RFC 2047 words decoded
    std::map<std::string, std::vector<std::string>> mailboxes;       // addresses of each address header
    std::map<std::string, std::vector<std::string>> displayNames;    // their display names
    std::string text;                                                // the body, transfer encoding undone

    // Value of the first header of that name (any letter case), or "".
    std::string header(const std::string& name) const;
    std::string decodedHeader(const std::string& name) const;
    size_t headerCount(const std::string& name) const;
};

// Splits header lines from body at the first empty line (LF or CR LF ends).
Mail ParseMail(const std::string& raw);

// A folder that receives the mails; sendmailPath() is a program to give PHP as
// sendmail_path.
class MailTrap {
public:
    MailTrap();
    ~MailTrap();
    MailTrap(const MailTrap&) = delete;
    MailTrap& operator=(const MailTrap&) = delete;
    std::string sendmailPath() const { return sendmail_; }
    // The mails received since the last call, oldest first, each read by the
    // strict mail reader; they are removed.
    std::vector<Mail> take();

private:
    testkit::TempDir dir_;
    std::string sendmail_;
    std::string inbox_;
    // The mail reader, started at the first mail and kept for the next ones.
    int readerPid_ = -1;
    int toReader_ = -1;
    int fromReader_ = -1;
    std::string Read(const std::vector<std::string>& files);
};

// Whether an independent verifier (python3-dkim, through dkim_verify.py)
// finds the mail's DKIM signature good, with the public key (the p= value of
// the TXT record, base64) standing in for every DNS answer.
bool DkimVerifies(const std::string& rawMail, const std::string& publicKey);

} // namespace webtest
