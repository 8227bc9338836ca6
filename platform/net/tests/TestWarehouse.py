#!/usr/bin/python3
"""A company data warehouse for the tests: the login service and the FTP server.

    TestWarehouse.py WORK_FOLDER

prints "LOGIN_PORT FTP_PORT" on its first line (both on 127.0.0.1, free ports) and runs
until SIGTERM or until its standard input closes (so that it ends with a test program that
died). Everything it does is steered by files in WORK_FOLDER, which a test may
change while it runs:

  accounts.txt       "user:password" lines: the FTP accounts
  home/              the accounts' home folder
  virtual/NAME/      the folder "C:\\VIRTUAL\\NAME\\"
  login_replies.txt  one reply line per login connection, in order; a line may be
                     "@SILENT" (never answer), "@KEEPOPEN " + line (answer and keep the
                     connection open), "@LONG" (an answer longer than any line buffer)
                     or "@CLOSE" (close without an answer)
  login_requests.txt each received request line is appended
  kva_queue/         tables answered, oldest name first, to retrievals of KVA.Msg
  kva_empty.bin      the answer when the queue is empty
  kva_stored/        each store of KVA.Msg, numbered
  refuse_passive     while present, EPSV and PASV are refused
  answer_530         when present, the next command of a logged-in session ends the
                     session and the next login is refused with 530 (then it is removed)
  stall              while present, RETR and STOR never answer
  next_claim_id.txt  the next server claim id handed out as "C:\\VIRTUAL\\GEN\\CLAIMID.DAT"
                     (1000 when missing) while that folder holds no CLAIMID.DAT of its own
  zkz_stored/        each stored "warehous.zkz", numbered; its claim is listed in
                     virtual/CLL/claims.dat (server id and version from its header)
  refuse_store       while present, stores of "warehous.zkz" are refused with 550
  virtual/AUX/       the shared practice files: a stored "CODE.AUX" (CODE one of the eight
                     kinds) is kept as "CODE.CODE" there and listed with today's date in
                     its "AUXFILES.DAT" (29-byte records)
  mgr_stored/        each stored search query ("REPORT.MGR", "CLMLST.MGR"), numbered, as
                     "NNNN_NAME"; each is run on an SQLite claim store of its own, and a
                     query that does not run is written with its error to query_errors.txt
  virtual/MGR/       the answers to the queries ("MGR.MGR", "CLMLST.MGR") as the test
                     prepared them
  virtual/KVM/       claim archives, named by the claim's six ids joined by "_"
"""

import datetime
import os
import signal
import shutil
import socket
import sqlite3
import struct
import sys
import threading

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.ioloop import IOLoop
from pyftpdlib.servers import FTPServer

WORK = os.path.abspath(sys.argv[1])
VIRTUAL_PREFIX = "C:\\VIRTUAL\\"


def work(*parts):
    return os.path.join(WORK, *parts)


def flag(name):
    return os.path.exists(work(name))


class Accounts(DummyAuthorizer):
    """The accounts file read at each login, so that a test can change it."""

    def _accounts(self):
        result = {}
        try:
            with open(work("accounts.txt"), encoding="utf-8") as f:
                for line in f:
                    line = line.rstrip("\r\n")
                    if ":" in line:
                        user, password = line.split(":", 1)
                        result[user] = password
        except OSError:
            pass
        return result

    def validate_authentication(self, username, password, handler):
        if flag("answer_530"):
            os.remove(work("answer_530"))
            raise AuthenticationFailed("Session expired.")
        if self._accounts().get(username) != password:
            raise AuthenticationFailed("Authentication failed.")

    def has_user(self, username):
        return username in self._accounts()

    def get_home_dir(self, username):
        return work("home")

    def has_perm(self, username, perm, path=None):
        return True

    def get_perms(self, username):
        return "elradfmwMT"

    def get_msg_login(self, username):
        return "Login successful."

    def get_msg_quit(self, username):
        return "Goodbye."

    def impersonate_user(self, username, password):
        pass

    def terminate_impersonation(self, username):
        pass


def is_virtual(path):
    return path.upper().startswith(VIRTUAL_PREFIX)


class WarehouseFS(AbstractedFS):
    """The home folder, plus the virtual folders written as local Windows paths."""

    def ftpnorm(self, ftppath):
        if is_virtual(ftppath):
            return ftppath
        if is_virtual(self.cwd) and not ftppath.startswith("/"):
            return self.cwd + ftppath
        return AbstractedFS.ftpnorm(self, ftppath)

    def ftp2fs(self, ftppath):
        path = self.ftpnorm(ftppath)
        if is_virtual(path):
            rest = [p for p in path[len(VIRTUAL_PREFIX):].split("\\") if p]
            return os.path.join(work("virtual"), *[p.upper() if i == 0 else p for i, p in enumerate(rest)])
        return AbstractedFS.ftp2fs(self, path)

    def fs2ftp(self, fspath):
        virtual = work("virtual")
        if os.path.abspath(fspath).startswith(virtual):
            rest = os.path.relpath(fspath, virtual)
            return VIRTUAL_PREFIX + ("" if rest == "." else rest.replace("/", "\\") + "\\")
        return AbstractedFS.fs2ftp(self, fspath)

    def validpath(self, path):
        if os.path.abspath(path).startswith(work("virtual")):
            return True
        return AbstractedFS.validpath(self, path)


def next_number(folder):
    os.makedirs(folder, exist_ok=True)
    return "%04d.bin" % (len(os.listdir(folder)) + 1)


class WarehouseHandler(FTPHandler):
    def on_file_received(self, file):
        if os.path.basename(file).lower() == "warehous.zkz":
            list_stored_claim(file)
        name = os.path.basename(file).upper()
        if name.endswith(".AUX") and name[:-4] in AUX_KINDS:
            list_shared_files(file, name[:-4])
        if name in ("REPORT.MGR", "CLMLST.MGR"):
            run_search_query(file, name)

    abstracted_fs = WarehouseFS
    authorizer = Accounts()
    banner = "Test warehouse ready."
    permit_foreign_addresses = True
    permit_privileged_ports = True

    def pre_process_command(self, line, cmd, arg):
        if self.authenticated and cmd not in ("USER", "PASS", "QUIT") and flag("answer_530"):
            self.respond("421 Session expired.")
            self.close_when_done()
            return
        FTPHandler.pre_process_command(self, line, cmd, arg)

    def ftp_EPSV(self, line):
        if flag("refuse_passive"):
            self.respond("500 EPSV not understood.")
            return
        return FTPHandler.ftp_EPSV(self, line)

    def ftp_PASV(self, line):
        if flag("refuse_passive"):
            self.respond("500 PASV not understood.")
            return
        return FTPHandler.ftp_PASV(self, line)

    def ftp_RETR(self, file):
        if flag("stall"):
            return
        if os.path.basename(file).upper() == "CLAIMID.DAT" and not os.path.exists(file):
            file = hand_out_claim_id()
        if os.path.basename(file).upper() == "KVA.MSG":
            queue = work("kva_queue")
            waiting = sorted(os.listdir(queue)) if os.path.isdir(queue) else []
            if waiting:
                served = work("kva_served")
                os.makedirs(served, exist_ok=True)
                target = os.path.join(served, next_number(served))
                os.rename(os.path.join(queue, waiting[0]), target)
                file = target
            else:
                file = work("kva_empty.bin")
        return FTPHandler.ftp_RETR(self, file)

    def ftp_STOR(self, file, mode="w"):
        if flag("stall"):
            return
        if os.path.basename(file).lower() == "warehous.zkz" and flag("refuse_store"):
            self.respond("550 Store refused.")
            return
        if os.path.basename(file).upper() == "KVA.MSG":
            file = os.path.join(work("kva_stored"), next_number(work("kva_stored")))
        return FTPHandler.ftp_STOR(self, file, mode)


def hand_out_claim_id():
    try:
        with open(work("next_claim_id.txt"), encoding="ascii") as f:
            number = int(f.read().strip() or "1000")
    except OSError:
        number = 1000
    with open(work("next_claim_id.txt"), "w", encoding="ascii") as f:
        f.write(str(number + 1))
    path = work("claimid_served.bin")
    with open(path, "wb") as f:
        f.write(struct.pack("<i", number))
    return path


AUX_KINDS = ("PHB", "ACT", "TPL", "ART", "APT", "DIA", "FEE", "CDI")


def list_shared_files(path, code):
    """Keeps a stored shared-files archive for retrieval and dates it in AUXFILES.DAT."""
    folder = os.path.join(work("virtual"), "AUX")
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(path, os.path.join(folder, code + "." + code))
    day = float((datetime.date.today() - datetime.date(1899, 12, 30)).days)
    record = b"\0" * 8 + code.encode("ascii").ljust(9, b"\0") + b"\0" * 4 + struct.pack("<d", day)
    listing = os.path.join(folder, "AUXFILES.DAT")
    data = open(listing, "rb").read() if os.path.exists(listing) else b""
    records = [data[i:i + 29] for i in range(0, len(data) - len(data) % 29, 29)]
    records = [r for r in records if r[8:17].rstrip(b"\0").strip().upper() != code.encode("ascii")] + [record]
    with open(listing, "wb") as f:
        f.write(b"".join(records))


CLAIM_STORE = """
CREATE TABLE Claim_Warehouse (CompanyUID INTEGER, RegionUID INTEGER, OfficeUID INTEGER,
  DepartmentUID INTEGER, ClaimUID INTEGER, EmployeeUID INTEGER, Prim_ins_lastname TEXT,
  Adj_FirstName TEXT, Adj_Initial TEXT, Adj_LastName TEXT, PolicyNumber TEXT, ClaimNumber TEXT,
  Claim_Version INTEGER, Claim_Ver_Date TEXT, UsersClaimName TEXT, DateofLoss TEXT,
  DReceived TEXT, DAssigned TEXT, DInspected TEXT, DClosed TEXT, First_Uploaded TEXT,
  Last_Uploaded TEXT, Employee_firstname TEXT, Employee_lastname TEXT);
CREATE TABLE Employees (EMPLOYEEUID INTEGER, Lastname TEXT);
INSERT INTO Claim_Warehouse (CompanyUID, ClaimUID, EmployeeUID, Prim_ins_lastname, ClaimNumber,
  DateofLoss) VALUES (11, 1, 15, 'O''HARA', 'C-1', '01/15/2024');
INSERT INTO Employees VALUES (15, 'Adams');
"""


def run_search_query(path, name):
    """Keeps a stored search query and runs it on a small claim store of its own."""
    kept = os.path.join(work("mgr_stored"), next_number(work("mgr_stored"))[:-4] + "_" + name)
    shutil.copyfile(path, kept)
    with open(path, "rb") as f:
        sql = f.read().decode("cp1252")
    db = sqlite3.connect(":memory:")
    try:
        db.executescript(CLAIM_STORE)
        db.execute(sql).fetchall()
    except sqlite3.Error as e:
        with open(work("query_errors.txt"), "a", encoding="utf-8") as f:
            f.write("%s: %s\n%s\n" % (name, e, sql))
    finally:
        db.close()


def list_stored_claim(path):
    """Keeps the stored transfer file and lists its claim in claims.dat."""
    kept = os.path.join(work("zkz_stored"), next_number(work("zkz_stored")))
    shutil.copyfile(path, kept)
    with open(path, "rb") as f:
        lead = f.read(8 + 1116)
    if len(lead) < 8 + 1116:
        return
    server_id, version = struct.unpack_from("<ii", lead, 8 + 20)
    number = lead[8 + 233:8 + 233 + 25]
    record = b"\0" * 8 + number + struct.pack("<ii", server_id, version) + b"\0" * 8
    listing = os.path.join(work("virtual"), "CLL", "claims.dat")
    os.makedirs(os.path.dirname(listing), exist_ok=True)
    data = open(listing, "rb").read() if os.path.exists(listing) else b""
    records = [data[i:i + 49] for i in range(0, len(data) - len(data) % 49, 49)]
    for i, old in enumerate(records):
        if struct.unpack_from("<i", old, 33)[0] == server_id:
            records[i] = record
            break
    else:
        records.append(record)
    with open(listing, "wb") as f:
        f.write(b"".join(records))


def serve_login(listener):
    count = 0
    while True:
        conn, _ = listener.accept()
        number = count
        count += 1
        threading.Thread(target=answer_login, args=(conn, number), daemon=True).start()


def answer_login(conn, number):
    data = b""
    with conn:
        while b"\n" not in data:
            chunk = conn.recv(4096)
            if not chunk:
                return
            data += chunk
        request = data.split(b"\n", 1)[0].rstrip(b"\r")
        with open(work("login_requests.txt"), "ab") as f:
            f.write(request + b"\r\n")
        try:
            with open(work("login_replies.txt"), "rb") as f:
                replies = [r.rstrip(b"\r\n") for r in f.readlines()]
        except OSError:
            replies = []
        reply = replies[number] if number < len(replies) else b"ERROR No reply scripted"
        if reply == b"@CLOSE":
            return
        if reply == b"@SILENT":
            conn.recv(1)  # until the client gives up
            return
        if reply == b"@LONG":
            conn.sendall(b"OK LOGINPOPT " + b"x" * 2000 + b"\r\n")
            conn.recv(1)
            return
        keep_open = reply.startswith(b"@KEEPOPEN ")
        if keep_open:
            reply = reply[len(b"@KEEPOPEN "):]
        conn.sendall(reply + b"\r\n")
        if keep_open:
            conn.recv(1)


def exit_with_parent():
    while sys.stdin.buffer.read(4096):
        pass
    os._exit(0)


def main():
    for folder in ("home", "virtual", "virtual/GEN", "virtual/CLL", "virtual/MGR", "virtual/KVM", "kva_queue",
                   "kva_stored", "zkz_stored", "mgr_stored"):
        os.makedirs(work(folder), exist_ok=True)
    login = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    login.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    login.bind(("127.0.0.1", 0))
    login.listen(16)
    ftp = FTPServer(("127.0.0.1", 0), WarehouseHandler)
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    print("%d %d" % (login.getsockname()[1], ftp.socket.getsockname()[1]), flush=True)
    threading.Thread(target=serve_login, args=(login,), daemon=True).start()
    threading.Thread(target=exit_with_parent, daemon=True).start()
    ftp.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
