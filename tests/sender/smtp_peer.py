#!/usr/bin/python3
"""SMTP peer for the sender tests: an aiosmtpd server on a loopback address that records every
session and message as JSON lines.

--mode plain      no TLS offered
--mode starttls   STARTTLS offered (certificate --cert/--key)
--mode implicit   TLS from the first byte
--auth USER:PASS  AUTH PLAIN/LOGIN offered (also without TLS), only this pair accepted
--reject ADDR     RCPT TO ADDR answered with 550
--max-tls 1.1     the server speaks TLS 1.1 at most
Prints READY when it listens; runs until killed.
"""
import argparse
import asyncio
import json
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

parser = argparse.ArgumentParser()
parser.add_argument("--host", required=True)
parser.add_argument("--port", type=int, required=True)
parser.add_argument("--mode", choices=["plain", "starttls", "implicit"], default="plain")
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--auth")
parser.add_argument("--reject", action="append", default=[])
parser.add_argument("--max-tls")
parser.add_argument("--log", required=True)
args = parser.parse_args()

log = open(args.log, "a", encoding="utf-8")


def write(record):
    log.write(json.dumps(record) + "\n")
    log.flush()


def tls_context():
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    if args.max_tls == "1.1":
        ctx.set_ciphers("DEFAULT:@SECLEVEL=0")
        ctx.minimum_version = ssl.TLSVersion.TLSv1
        ctx.maximum_version = ssl.TLSVersion.TLSv1_1
    ctx.load_cert_chain(args.cert, args.key)
    return ctx


sessions = 0


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in args.reject:
            return "550 5.1.1 mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        ssl_object = server.transport.get_extra_info("ssl_object")
        write({
            "kind": "message",
            "session": server.session_number,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "data": envelope.original_content.decode("latin-1"),
            "tls": ssl_object is not None,
            "tls_version": ssl_object.version() if ssl_object else "",
            "starttls": server.starttls_issued,
            "auth_login": server.auth_login,
        })
        return "250 Message accepted"


def authenticator(server, session, envelope, mechanism, auth_data):
    user, password = args.auth.split(":", 1)
    ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user \
        and auth_data.password.decode() == password
    if ok:
        server.auth_login = user
    write({"kind": "auth", "mechanism": mechanism, "success": ok})
    return AuthResult(success=ok, handled=False)


class RecordingSMTP(SMTP):
    def __init__(self, *a, **kw):
        super().__init__(*a, **kw)
        global sessions
        sessions += 1
        self.session_number = sessions
        self.starttls_issued = False
        self.auth_login = ""

    async def smtp_STARTTLS(self, arg):
        self.starttls_issued = True
        return await super().smtp_STARTTLS(arg)


def factory():
    kwargs = {"hostname": "peer.test", "auth_require_tls": False, "decode_data": False}
    if args.mode == "starttls":
        kwargs["tls_context"] = tls_context()
    if args.auth:
        kwargs["authenticator"] = authenticator
    return RecordingSMTP(Handler(), **kwargs)


async def main():
    loop = asyncio.get_running_loop()
    server = await loop.create_server(factory, args.host, args.port,
                                      ssl=tls_context() if args.mode == "implicit" else None)
    print("READY", flush=True)
    async with server:
        await server.serve_forever()


try:
    asyncio.run(main())
except PermissionError:
    # Ports below 1024 need privileges the test runner may not have.
    print("DENIED", flush=True)
    sys.exit(77)
except KeyboardInterrupt:
    pass
