#!/usr/bin/env bash
# Load and save of a large file by the editor's document, and a one-byte insert
# and delete at its front, against cat and cp + sync on the same file in the
# same run. Usage: bench/editor_core.sh [MiB]   (default 1024; builds build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-1024}
need_kib=$((mib * 1024 * 3 + 1024 * 1024))
free_kib=$(df -Pk /tmp | awk 'NR == 2 { print $4 }')
if [ "$free_kib" -lt "$need_kib" ]; then
  echo "not enough room in /tmp: ${free_kib} KiB free, ${need_kib} KiB needed" >&2
  exit 1
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target editor_core_bench >/dev/null
work=$(mktemp -d /tmp/vantrel-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
head -c $((mib * 1024 * 1024)) /dev/urandom >"$work/input.bin"
sync

seconds() { # wall time of a shell command
  local t0 t1
  t0=$EPOCHREALTIME
  bash -c "$1"
  t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}

cat "$work/input.bin" >/dev/null   # into the page cache
cat_s=$(seconds "cat '$work/input.bin' > /dev/null")
cp_s=$(seconds "cp '$work/input.bin' '$work/copy.bin' && sync")
rm -f "$work/copy.bin"
sync
ours=$(build/release/bin/editor_core_bench "$work/input.bin" "$work/saved.bin")
cmp -s "$work/input.bin" "$work/saved.bin" || { echo "saved file differs from the input" >&2; exit 1; }
load_s=$(awk '$1 == "load" { print $2 }' <<<"$ours")
save_s=$(awk '$1 == "save" { print $2 }' <<<"$ours")
insert_s=$(awk '$1 == "insert" { print $2 }' <<<"$ours")
delete_s=$(awk '$1 == "delete" { print $2 }' <<<"$ours")

printf 'file: %d MiB\n' "$mib"
printf 'cat > /dev/null:  %s s\n' "$cat_s"
printf 'load:             %s s (%s GB/s)\n' "$load_s" "$(awk -v s="$load_s" -v m="$mib" 'BEGIN { printf "%.2f", m * 1048576 / s / 1e9 }')"
printf 'cp + sync:        %s s\n' "$cp_s"
printf 'save:             %s s (%s x cp + sync)\n' "$save_s" "$(awk -v a="$save_s" -v b="$cp_s" 'BEGIN { printf "%.2f", a / b }')"
printf 'insert 1 byte at 0: %s s\n' "$insert_s"
printf 'delete 1 byte at 0: %s s\n' "$delete_s"
