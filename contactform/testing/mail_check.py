#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads mails as a strict mail program would and says what is wrong with them.

mail_check.py FILE...  prints one JSON list, an object per file:
  problems   what makes the mail not well-formed (empty when it is)
  headers    [name, decoded value] in order
  mailboxes  {header name: [address, ...]} for the address headers
  names      {header name: [display name, ...]} for the address headers
  text       the decoded body

mail_check.py --serve  reads a JSON list of file names a line and answers each
with such a list on one line, until its input ends.
"""

import email
import email.policy
import json
import sys

ADDRESS_HEADERS = {"from", "to", "cc", "bcc", "reply-to", "sender"}


def check(raw):
    problems = []
    head, separator, _ = raw.partition(b"\r\n\r\n")
    if not separator:
        problems.append("no empty CR LF line after the header block")
    if any(byte >= 0x80 for byte in head):
        problems.append("the header block is not 7-bit")
    for number, line in enumerate(raw.split(b"\r\n"), 1):
        if len(line) > 998:
            problems.append("line %d is %d octets long" % (number, len(line)))
        if b"\n" in line or b"\r" in line:
            problems.append("line %d has a line break other than CR LF" % number)
    try:
        message = email.message_from_bytes(raw, policy=email.policy.strict)
    except Exception as error:  # the strict policy raises on the first defect
        return {"problems": problems + ["parse: %r" % error], "headers": [], "mailboxes": {}, "names": {}, "text": ""}
    problems += ["message: %r" % defect for defect in message.defects]
    headers, mailboxes, names = [], {}, {}
    for name, value in message.items():
        problems += ["%s: %s" % (name, defect) for defect in getattr(value, "defects", ())]
        headers.append([name, str(value)])
        if name.lower() in ADDRESS_HEADERS:
            mailboxes.setdefault(name, []).extend(a.addr_spec for a in value.addresses)
            names.setdefault(name, []).extend(a.display_name for a in value.addresses)
    if message.get("MIME-Version") != "1.0":
        problems.append("MIME-Version is not 1.0")
    if message.get_content_type() != "text/plain" or message.get_content_charset() != "utf-8":
        problems.append("not text/plain in UTF-8")
    if message.get("Content-Transfer-Encoding", "7bit").lower() not in ("7bit", "8bit", "quoted-printable", "base64"):
        problems.append("unknown Content-Transfer-Encoding")
    text = ""
    try:
        text = message.get_payload(decode=True).decode("utf-8")
    except Exception as error:
        problems.append("body: %r" % error)
    return {"problems": problems, "headers": headers, "mailboxes": mailboxes, "names": names, "text": text}


def check_files(paths):
    results = []
    for path in paths:
        with open(path, "rb") as file:
            results.append(check(file.read()))
    return json.dumps(results, ensure_ascii=False)


def main():
    if sys.argv[1:] == ["--serve"]:
        for line in sys.stdin:
            print(check_files(json.loads(line)), flush=True)
    else:
        print(check_files(sys.argv[1:]))


if __name__ == "__main__":
    main()
