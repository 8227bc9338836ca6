#!/usr/bin/env bash
# Configures (once) and builds the whole tree in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  # clang builds the tree in about two thirds of the processor time gcc takes; CC and CXX
  # choose another compiler (the tree builds without warnings with both).
  CC="${CC:-clang}" CXX="${CXX:-clang++}" \
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_DEBUG_INFO=OFF
fi
cmake --build "$BUILD_DIR" -- -j"$(nproc)"
