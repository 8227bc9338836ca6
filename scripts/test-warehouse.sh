#!/usr/bin/env bash
# Starts the test warehouse (the login service and the FTP server that the tests use) by
# hand, with a small demonstration account and its list of claims, so that the warehouse
# toolbox ("ORVANE Warehouse Tools") can be tried. Prints the values to put into the
# warehouse preferences and runs until Ctrl+C.
#
#   scripts/test-warehouse.sh [WORK_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
WORK="${1:-$(mktemp -d -t orvane-warehouse.XXXXXX)}"
mkdir -p "$WORK/home" "$WORK/virtual/CLL" "$WORK/virtual/AUX"
chmod 700 "$WORK"

# The FTP account that the login service hands out; its password lives in this folder only.
FTP_USER=demo-ftp
FTP_PASSWORD="$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
( umask 077; printf '%s:%s\n' "$FTP_USER" "$FTP_PASSWORD" > "$WORK/accounts.txt" )

# The warehouse's list of the account's claims: an older version of the demonstration
# claim SAMPLE-0001 (so that it waits on the upload page), and two claims that only the
# warehouse holds.
/usr/bin/python3 - "$WORK/virtual/CLL/claims.dat" <<'PY'
import struct, sys
records = [("SAMPLE-0001", 5001, 0), ("SAMPLE-0002", 5002, 1), ("SAMPLE-0003", 5003, 2)]
with open(sys.argv[1], "wb") as f:
    for number, server_id, version in records:
        f.write(b"\0" * 8 + number.encode("latin-1").ljust(25, b"\0") + struct.pack("<ii", server_id, version) + b"\0" * 8)
PY

# No shared practice files yet: the first "Put" of the toolbox's "Auxilliary Files" page
# stores one.
: > "$WORK/virtual/AUX/AUXFILES.DAT"

# The answers to the messages (two new messages about SAMPLE-0001 at the first login) and to
# the claim search of the "Download Claims" page (SAMPLE-0001 and SAMPLE-0002), and the
# sample claim of the data root as the warehouse's archive of both.
BUILD_DIR="${BUILD_DIR:-build}"
"$BUILD_DIR/exchange/orv_warehouse_demo_files" "$WORK" "${ORVANE_DATA_ROOT:-$HOME/OrvaneData}"

coproc WAREHOUSE { exec /usr/bin/python3 platform/net/tests/TestWarehouse.py "$WORK" 2>"$WORK/warehouse.log"; }
read -r LOGIN_PORT FTP_PORT <&"${WAREHOUSE[0]}"
trap 'kill "$WAREHOUSE_PID" 2>/dev/null || true' EXIT

# Every login succeeds (the demonstration service does not check the password).
REPLY_LINE="OK LOGINPOPT $FTP_USER~$FTP_PASSWORD~127.0.0.1~$FTP_PORT~1~1~1~1~1~99999~1~0"
( umask 077; for _ in $(seq 1 200); do printf '%s\r\n' "$REPLY_LINE"; done > "$WORK/login_replies.txt" )

cat <<TEXT
Test warehouse running (work folder $WORK).
Put these values into the warehouse preferences (the preferences' "Preference Warehouse" page):
  Server:    127.0.0.1
  Port:      $LOGIN_PORT
  User name: demo
  Company:   DEMO
  Password:  any text
Then choose "ORVANE Warehouse Tools". Press Ctrl+C here to stop the warehouse.
TEXT
wait "$WAREHOUSE_PID"
