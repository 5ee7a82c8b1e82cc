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
  A server of its own, line by line, for servers that break the protocol
  (STARTTLS offered with --security starttls; AUTH accepted with any
  password; --delay seconds before each reply):
              inject-before-tls  after the 220 to STARTTLS, in plain text,
                                 replies for the rest of the session; then
                                 the handshake, and every later step refused
              inject-after-tls   an extra reply line after each reply once
                                 encrypted
              extra-lines        an extra "250" line after each reply; RCPT
                                 TO and the message refused
              no-dot-reply       never answers the end of the message
              stalled-data       reads nothing after its 354 to DATA
              mute-quit          never answers QUIT
              huge-line          answers EHLO with one line of 50 MB
              many-lines         answers EHLO with a million lines
"""

import argparse
import asyncio
import json
import os
import socket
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
scripted = ["inject-before-tls", "inject-after-tls", "extra-lines", "no-dot-reply", "stalled-data", "mute-quit",
            "huge-line", "many-lines"]
parser.add_argument("--behaviour", choices=["normal", "reject-rcpt", "close-in-data", "silent"] + scripted,
                    default="normal")
parser.add_argument("--delay", type=float, default=0)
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


async def serve_scripted():
    count = 0
    context = None
    if args.security != "none":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
    behaviour = args.behaviour

    async def session(reader, writer):
        nonlocal count
        encrypted = False

        async def reply(text, extra=""):
            if args.delay:
                await asyncio.sleep(args.delay)
            writer.write((text + "\r\n" + extra).encode("latin-1"))
            await writer.drain()

        def extra():
            if behaviour == "extra-lines" or (behaviour == "inject-after-tls" and encrypted):
                return "250 2.0.0 Ok\r\n"
            return ""

        refuse = False  # after injected replies: the real session refuses all
        envelope = {"mail_from": None, "rcpt_tos": [], "auth": None}
        await reply("220 mail.test ESMTP", extra())
        while True:
            line = await reader.readline()
            if not line:
                break
            command = line.decode("latin-1").rstrip("\r\n")
            verb = command.split(" ")[0].split(":")[0].upper()
            if refuse and verb != "QUIT":
                await reply("554 5.7.1 Refused")
            elif verb in ("EHLO", "HELO"):
                if behaviour == "huge-line":
                    writer.write(b"250-" + b"x" * (50 << 20))
                    await writer.drain()
                    await reader.read()
                    break
                if behaviour == "many-lines":
                    writer.write(b"250-mail.test\r\n" * 1000000 + b"250 SIZE 1000\r\n")
                    await writer.drain()
                    continue
                offers = ["mail.test", "AUTH PLAIN LOGIN"]
                if args.security == "starttls" and not encrypted:
                    offers.append("STARTTLS")
                await reply("\r\n".join("250-" + o for o in offers[:-1]) + "\r\n250 " + offers[-1], extra())
            elif verb == "STARTTLS":
                injected = ""
                if behaviour == "inject-before-tls":
                    injected = ("250-mail.test\r\n250 AUTH PLAIN LOGIN\r\n235 2.7.0 Ok\r\n250 Ok\r\n250 Ok\r\n"
                                "354 Go ahead\r\n250 2.0.0 Ok: queued\r\n221 Bye\r\n")
                    refuse = True
                await reply("220 2.0.0 Ready to start TLS", injected)
                try:
                    await writer.start_tls(context)
                except (ssl.SSLError, ConnectionError, OSError):
                    break
                encrypted = True
            elif verb == "AUTH":
                await reply("235 2.7.0 Authentication successful", extra())
                envelope["auth"] = command.split(" ")[1].upper() if " " in command else None
            elif verb == "MAIL":
                envelope["mail_from"] = command.split("<", 1)[-1].rstrip(">")
                await reply("250 2.1.0 Ok", extra())
            elif verb == "RCPT":
                if behaviour == "extra-lines":
                    await reply("550 5.1.1 Recipient address rejected", extra())
                else:
                    envelope["rcpt_tos"].append(command.split("<", 1)[-1].rstrip(">"))
                    await reply("250 2.1.5 Ok", extra())
            elif verb == "DATA":
                await reply("354 End data with <CR><LF>.<CR><LF>", extra())
                if behaviour == "stalled-data":
                    await asyncio.sleep(3600)
                content = b""
                while True:
                    data = await reader.readline()
                    if not data or data == b".\r\n":
                        break
                    content += data[1:] if data.startswith(b".") else data
                if behaviour == "no-dot-reply":
                    await reader.read()
                    break
                if behaviour == "extra-lines":
                    await reply("554 5.7.1 Message refused", extra())
                    continue
                count += 1
                record = dict(envelope, content=content.decode("latin-1"))
                temp = os.path.join(args.inbox, "%d.tmp" % count)
                with open(temp, "w") as f:
                    json.dump(record, f)
                os.rename(temp, os.path.join(args.inbox, "%d.json" % count))
                await reply("250 2.0.0 Ok: queued", extra())
            elif verb == "QUIT":
                if behaviour == "mute-quit":
                    await reader.read()
                    break
                await reply("221 2.0.0 Bye")
                break
            else:
                await reply("502 5.5.2 Error: command not recognized")
        writer.close()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if behaviour == "stalled-data":
        # A small, fixed receive buffer (no autotuning), so that a client's
        # writes soon block once the server stops reading.
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    listener.bind(("127.0.0.1", 0))
    server = await asyncio.start_server(session, sock=listener, ssl=context if args.security == "tls" else None)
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
    if args.behaviour == "silent":
        asyncio.run(serve_silent())
    elif args.behaviour in scripted:
        asyncio.run(serve_scripted())
    else:
        asyncio.run(serve_mail())
except KeyboardInterrupt:
    sys.exit(0)
