"""An SMTP server for the mail tests: aiosmtpd's Mailbox handler behind a controller that
can offer STARTTLS and require sign-in, which aiosmtpd's command line cannot.

    smtp_server.py PORT MAILDIR [--tls CERT KEY] [--require-tls] [--user NAME PASSWORD]
                   [--auth-in-clear]

Prints "ready" once it listens; stops on SIGTERM."""
import signal
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.handlers import Mailbox
from aiosmtpd.smtp import AuthResult, LoginPassword


def main():
    args = sys.argv[1:]
    port, folder = int(args[0]), args[1]
    rest = args[2:]
    tls = None
    user = None
    require_tls = False
    auth_in_clear = False
    while rest:
        opt = rest.pop(0)
        if opt == "--tls":
            tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            tls.load_cert_chain(rest.pop(0), rest.pop(0))
        elif opt == "--require-tls":
            require_tls = True
        elif opt == "--user":
            user = (rest.pop(0), rest.pop(0))
        elif opt == "--auth-in-clear":
            auth_in_clear = True

    def authenticator(server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword) and user and \
                (auth_data.login.decode(), auth_data.password.decode()) == user:
            return AuthResult(success=True)
        return AuthResult(success=False, handled=False)

    controller = Controller(Mailbox(folder), hostname="127.0.0.1", port=port,
                            tls_context=tls, require_starttls=require_tls,
                            authenticator=authenticator if user else None,
                            auth_required=bool(user), auth_require_tls=not auth_in_clear)
    controller.start()
    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    print("ready", flush=True)
    done.wait()
    controller.stop()


main()
