#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan and runs every test, then
# cross-builds the Windows programs and runs their tests under Wine
# (scripts/windows.sh). ./test.sh --linux-only skips the Windows part.
set -euo pipefail
cd "$(dirname "$0")"
windows=1
[ "${1:-}" = "--linux-only" ] && windows=0
scripts/deps.sh
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DSANITIZE=ON
cmake --build build/asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build/asan --output-on-failure -j2 --timeout 300
if [ $windows -eq 1 ]; then
  (unset ASAN_OPTIONS UBSAN_OPTIONS; scripts/windows.sh)
fi
