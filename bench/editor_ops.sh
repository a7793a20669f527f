#!/usr/bin/env bash
# Search, replace and export timings of the editor's data operations, against
# grep and od on the same files in the same run.
# Usage: bench/editor_ops.sh [MiB of the search file]   (default 1024; builds build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-1024}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target editor_ops_bench >/dev/null
bench=build/release/bin/editor_ops_bench
work=$(mktemp -d /tmp/vantrel-ops-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

seconds() { # wall time of a shell command
  local t0 t1
  t0=$EPOCHREALTIME
  bash -c "$1" >/dev/null
  t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

"$bench" make "$work/big.bin" "$mib"
"$bench" make "$work/matches.bin" 64 64
"$bench" make "$work/export.bin" 64
cat "$work/big.bin" >/dev/null

# Our figures time the scan only (the document is already in memory); grep's
# include reading the file from the page cache.
ours=$("$bench" search "$work/big.bin" | cut -d' ' -f1)
theirs=$(seconds "grep -c -F -a \$'\\xff\\xff\\xff\\xff' '$work/big.bin' || true")
echo "search 4 bytes, ${mib} MiB: ${ours} s, grep -c -F -a ${theirs} s, ratio grep/ours $(ratio "$theirs" "$ours")"

ours=$("$bench" searchi "$work/big.bin" | cut -d' ' -f1)
theirs=$(seconds "grep -c -F -a -i zqxjvkwp '$work/big.bin' || true")
echo "search 8 letters ignoring case, ${mib} MiB: ${ours} s, grep -c -F -a -i ${theirs} s, ratio grep/ours $(ratio "$theirs" "$ours")"

echo "replace ZZZZ by ABCDEFGH in 64 MiB: $("$bench" replace "$work/matches.bin")"

ours=$("$bench" export "$work/export.bin" "$work/export.txt" | cut -d' ' -f1)
theirs=$(seconds "od -An -tu1 -v '$work/export.bin' > '$work/od.txt'")
echo "export 64 MiB as U8, 16 columns: ${ours} s, od -An -tu1 -v ${theirs} s, ratio od/ours $(ratio "$theirs" "$ours")"
