#!/usr/bin/env bash
# Installs what the build needs, builds, makes the demonstration data root on first use,
# and starts the adjuster edition.
#
# The data root is ~/OrvaneData (or $ORVANE_DATA_ROOT). On first use the set-up program
# makes it, with a demonstration cost database and the first user ADJUSTER, whose random
# password it prints once; the user's DBAlias.ini (~/.config/orvane/) points at it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
DATA_ROOT="${ORVANE_DATA_ROOT:-$HOME/OrvaneData}"
SETUP="$BUILD_DIR/app/OrvaneSetup"
CONFIG_HOME="${XDG_CONFIG_HOME:-}"
[[ "$CONFIG_HOME" == /* ]] || CONFIG_HOME="$HOME/.config"
ALIAS_INI="$CONFIG_HOME/orvane/DBAlias.ini"

if [ ! -e "$DATA_ROOT" ]; then
  echo "First use: making the demonstration data root in $DATA_ROOT"
  "$SETUP" --root "$DATA_ROOT" --user ADJUSTER --random-password
elif ! grep -qi '^DUZURIRIVAD=' "$ALIAS_INI" 2>/dev/null; then
  # A data root made before, and no DBAlias.ini of this user's pointing at one.
  "$SETUP" --use-existing --root "$DATA_ROOT"
fi

exec "$BUILD_DIR/app/Orvane" "$@"
