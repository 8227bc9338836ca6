#!/usr/bin/env bash
# Builds the tree and runs every test (screens run headless).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
# Two programs more than there are processors: while one waits (for a server, a child
# process, a timer) another runs.
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(( $(nproc) + 2 ))" --timeout 300
