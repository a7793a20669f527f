#!/usr/bin/env bash
# Print to File of a 64 MiB random file in Hex, 16 bytes per row, against
# xxd -g1 and hexdump -C on the same file in the same run.
# Usage: bench/editor_print.sh [MiB]   (builds build/release first)
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-64}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target editor_print_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c $((mib * 1024 * 1024)) /dev/urandom >"$work/input.bin"

seconds() { # seconds taken by a command, its output to $work/out
  local t0 t1
  t0=$EPOCHREALTIME
  "$@" >"$work/out"
  t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}

# Warm the page cache for the input once.
cat "$work/input.bin" >/dev/null
ours=$(build/release/bin/editor_print_bench "$work/input.bin" "$work/printed.txt")
rm -f "$work/printed.txt"
# The same run timed from outside: reading the input and start-up included.
whole=$(seconds build/release/bin/editor_print_bench "$work/input.bin" "$work/printed.txt")
rm -f "$work/printed.txt"
xxd_s=$(seconds xxd -g1 "$work/input.bin")
hexdump_s=$(seconds hexdump -C "$work/input.bin")
printf 'input: %d MiB\n' "$mib"
printf 'print to file: %s s (whole program %s s)\n' "$ours" "$whole"
printf 'xxd -g1:       %s s\n' "$xxd_s"
printf 'hexdump -C:    %s s\n' "$hexdump_s"
