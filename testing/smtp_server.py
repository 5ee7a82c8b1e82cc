#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A mail server on 127.0.0.1 for tests, served by aiosmtpd.

It listens on a free port, writes that port to --port-file once it accepts
connections, and keeps every mail it accepts in --inbox as N.json: the
envelope, the AUTH mechanism used and the message as received (dots
unstuffed), as Latin-1 text. It runs until it is killed.

  --security starttls|tls|none   STARTTLS offered and required, TLS from the
                                 first byte, or plain
  --cert/--key                   the server's certificate and key (PEM)
  --user/--password              AUTH required with these; --auth names the
                                 mechanisms offered (plain, login or both)
  --behaviour normal             accept every mail
              reject-rcpt        answer RCPT TO with 550
              close-in-data      close the connection after the 354 to DATA
              silent             accept connections and never answer
"""

import argparse
import asyncio
import json
import os
import ssl
import sys

parser = argparse.ArgumentParser()
parser.add_argument("--port-file", required=True)
parser.add_argument("--inbox", required=True)
parser.add_argument("--security", choices=["starttls", "tls", "none"], default="starttls")
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--user")
parser.add_argument("--password")
parser.add_argument("--auth", choices=["plain", "login", "both"], default="both")
parser.add_argument("--behaviour", choices=["normal", "reject-rcpt", "close-in-data", "silent"], default="normal")
args = parser.parse_args()


def write_port(port):
    temp = args.port_file + ".tmp"
    with open(temp, "w") as f:
        f.write(str(port))
    os.rename(temp, args.port_file)


async def serve_silent():
    async def hold(reader, writer):
        await reader.read()  # never answers; the client gives up

    server = await asyncio.start_server(hold, "127.0.0.1", 0)
    write_port(server.sockets[0].getsockname()[1])
    await server.serve_forever()


async def serve_mail():
    from aiosmtpd.smtp import SMTP, AuthResult

    count = 0

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, options):
            if args.behaviour == "reject-rcpt":
                return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            nonlocal count
            count += 1
            record = {
                "mail_from": envelope.mail_from,
                "rcpt_tos": envelope.rcpt_tos,
                "auth": getattr(session, "auth_mechanism", None),
                "content": envelope.original_content.decode("latin-1"),
            }
            temp = os.path.join(args.inbox, "%d.tmp" % count)
            with open(temp, "w") as f:
                json.dump(record, f)
            os.rename(temp, os.path.join(args.inbox, "%d.json" % count))
            return "250 2.0.0 Ok: queued"

    def authenticator(server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode("utf-8", "replace")
        password = auth_data.password.decode("utf-8", "replace")
        ok = login == args.user and password == args.password
        if ok:
            session.auth_mechanism = mechanism
        return AuthResult(success=ok, handled=False)

    class ClosingInData(SMTP):
        async def smtp_DATA(self, arg):
            await self.push("354 End data with <CR><LF>.<CR><LF>")
            self.transport.close()

    context = None
    if args.security != "none":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    exclude = {"plain": ["LOGIN"], "login": ["PLAIN"], "both": []}[args.auth]

    def protocol():
        kind = ClosingInData if args.behaviour == "close-in-data" else SMTP
        return kind(
            Handler(),
            hostname="mail.test",
            tls_context=context if args.security == "starttls" else None,
            require_starttls=args.security == "starttls",
            authenticator=authenticator if args.user else None,
            auth_required=bool(args.user),
            # Implicit TLS is encrypted from the start, which aiosmtpd does not see.
            auth_require_tls=args.security == "starttls",
            auth_exclude_mechanism=exclude,
        )

    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        protocol, "127.0.0.1", 0, ssl=context if args.security == "tls" else None
    )
    write_port(server.sockets[0].getsockname()[1])
    await server.serve_forever()


try:
    asyncio.run(serve_silent() if args.behaviour == "silent" else serve_mail())
except KeyboardInterrupt:
    sys.exit(0)
