"""Builds a message with Python's email package from JSON on standard input
({"subject", "from", "date", "body", "attachments": [[name, base64 data], ...]}) and
writes its bytes to standard output."""
import base64
import json
import mimetypes
import sys
from email.message import EmailMessage

wanted = json.load(sys.stdin)
msg = EmailMessage()
msg["Subject"] = wanted["subject"]
msg["From"] = wanted["from"]
msg["To"] = "adjuster@example.com"
if wanted["date"]:
    msg["Date"] = wanted["date"]
msg.set_content(wanted["body"])
for name, data in wanted["attachments"]:
    kind = mimetypes.guess_type(name)[0] or "application/octet-stream"
    main, sub = kind.split("/")
    msg.add_attachment(base64.b64decode(data), maintype=main, subtype=sub, filename=name)
sys.stdout.buffer.write(msg.as_bytes())
