#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Verifies the DKIM signature of mails, as a receiving mail server would.

dkim_verify.py PUBLIC_KEY.b64 MAIL...  prints one line per mail, "pass" or
"fail", and ends with status 1 when any fails. PUBLIC_KEY.b64 holds the p=
value of the TXT record; every selector and domain resolves to it, so that
no DNS is asked.
"""

import sys

import dkim


def main():
    with open(sys.argv[1]) as file:
        record = ("v=DKIM1; k=rsa; p=" + file.read().strip()).encode()
    failed = False
    for path in sys.argv[2:]:
        with open(path, "rb") as file:
            ok = dkim.verify(file.read(), dnsfunc=lambda name, timeout=5: record)
        print("pass" if ok else "fail")
        failed |= not ok
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
