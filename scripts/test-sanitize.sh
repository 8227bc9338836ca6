#!/usr/bin/env bash
# Builds the tests of the readers of outside files (platform/'s archive, table, workbook,
# picture, text and mail parsers) with the address and undefined-behaviour sanitizers in
# build-asan/ and runs them: a read past a buffer or an overflow that the damage tests
# provoke then stops the test with its report. Other test programs may be named instead
# of the parsers' (`scripts/test-sanitize.sh orv_zip_tests`).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build-asan}"
JOBS="${JOBS:-$(nproc)}"
PROGRAMS=("$@")
if [ ${#PROGRAMS[@]} -eq 0 ]; then
  PROGRAMS=(orv_lzh_tests orv_lzh_table_tests orv_dbase_tests orv_paradox_tests orv_zip_tests orv_xls_tests
            orv_imaging_tests orv_tableexchange_tests orv_richtext_tests orv_mail_tests)
fi
SANITIZE="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_DEBUG_INFO=ON \
    -DCMAKE_C_FLAGS="$SANITIZE" -DCMAKE_CXX_FLAGS="$SANITIZE" \
    -DCMAKE_EXE_LINKER_FLAGS="$SANITIZE" -DCMAKE_SHARED_LINKER_FLAGS="$SANITIZE"
fi
cmake --build "$BUILD_DIR" -j"$JOBS" --target "${PROGRAMS[@]}"
export QT_QPA_PLATFORM=offscreen
# Leaks are not what this run looks for (Qt and the system libraries keep their caches
# until the end); every other finding fails the test that caused it.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# A program's tests run as the program, its shards ("program.1") or its suites run alone.
pattern="^($(IFS='|'; echo "${PROGRAMS[*]}"))(\\..*)?\$"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS" --timeout 900 -R "$pattern"
