#!/usr/bin/python3
"""Reads a mail file with Python's email package and prints what a mail program would see, as
JSON: decoded headers, the structure, each part's type, charset, transfer encoding, file name and
content (text decoded, binary as hex)."""
import email
import email.header
import email.policy
import json
import sys

raw = open(sys.argv[1], "rb").read()
msg = email.message_from_bytes(raw, policy=email.policy.default)


def decoded(value):
    return str(email.header.make_header(email.header.decode_header(value))) if value is not None else None


def part_info(part):
    info = {
        "content_type": part.get_content_type(),
        "charset": part.get_content_charset(),
        "transfer_encoding": part.get("Content-Transfer-Encoding"),
        "disposition": part.get_content_disposition(),
        "filename": part.get_filename(),
        "raw_filename": part.get_param("filename", header="content-disposition"),
    }
    if part.get_content_maintype() == "text":
        info["text"] = part.get_content()
    elif not part.is_multipart():
        info["hex"] = part.get_payload(decode=True).hex()
    return info


out = {
    "subject": str(msg["Subject"]) if msg["Subject"] is not None else None,
    "from_name": msg["From"].addresses[0].display_name if msg["From"] else None,
    "from_address": msg["From"].addresses[0].addr_spec if msg["From"] else None,
    "to": str(msg["To"]) if msg["To"] else None,
    "date": str(msg["Date"]) if msg["Date"] else None,
    "message_id": str(msg["Message-ID"]) if msg["Message-ID"] else None,
    "mime_version": str(msg["MIME-Version"]) if msg["MIME-Version"] else None,
    "content_type": msg.get_content_type(),
    "preamble": msg.preamble,
    "defects": [type(d).__name__ for d in msg.defects],
    "parts": [part_info(p) for p in msg.walk() if not p.is_multipart()],
}
json.dump(out, sys.stdout, ensure_ascii=False)
