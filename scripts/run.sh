#!/usr/bin/env bash
# Installs what the build needs, builds, and starts the adjuster edition.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
if [ -x "$BUILD_DIR/app/Orvane" ]; then
  exec "$BUILD_DIR/app/Orvane" "$@"
fi
echo "Built. The program itself is not part of this build yet; run scripts/test.sh for the tests."
