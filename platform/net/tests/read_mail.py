"""Reads every message of a Maildir with Python's email package, as a reader independent of
the program, and prints them as JSON; with a second argument each message's attachments
are also written into a folder of that name, one sub-folder per message (0, 1, ...).
The envelope comes from the headers X-MailFrom and X-RcptTo of aiosmtpd's Mailbox."""
import email
import email.policy
import json
import mailbox
import os
import re
import sys


def delivery_order(key):
    """Maildir names start "<seconds>.M<microseconds>P<pid>Q<count>": the microseconds are
    not padded, so the names alone do not sort two messages of one second in the order they
    came."""
    m = re.match(r"(\d+)\.M(\d+)P(\d+)Q(\d+)", key)
    if not m:
        return (float("inf"), 0, 0, 0, key)
    return (int(m.group(1)), int(m.group(2)), int(m.group(3)), int(m.group(4)), key)


folder = sys.argv[1]
out = sys.argv[2] if len(sys.argv) > 2 else None
result = []
box = mailbox.Maildir(folder, create=False)
for n, key in enumerate(sorted(box.keys(), key=delivery_order)):
    msg = email.message_from_bytes(box.get_bytes(key), policy=email.policy.default)
    body = msg.get_body(preferencelist=("plain",))
    item = {
        "from": str(msg["From"] or ""),
        "to": str(msg["To"] or ""),
        "cc": str(msg["Cc"] or ""),
        "bcc": str(msg["Bcc"] or ""),
        "subject": str(msg["Subject"] or ""),
        "mailfrom": str(msg["X-MailFrom"] or ""),
        "rcptto": str(msg["X-RcptTo"] or ""),
        "body": body.get_content() if body is not None else "",
        "bodytype": body.get_content_type() if body is not None else "",
        "attachments": [],
    }
    for part in msg.iter_attachments():
        data = part.get_payload(decode=True) or b""
        item["attachments"].append({"name": part.get_filename() or "",
                                    "type": part.get_content_type(), "size": len(data)})
        if out:
            os.makedirs(os.path.join(out, str(n)), exist_ok=True)
            with open(os.path.join(out, str(n), os.path.basename(part.get_filename() or "unnamed")), "wb") as f:
                f.write(data)
    result.append(item)
print(json.dumps(result))
