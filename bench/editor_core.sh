#!/usr/bin/env bash
# Load and save of a large file by the editor's document, and a one-byte insert
# and delete at its front, against cat and cp + sync on the same file in the
# same run. Each is run RUNS times; the best time of each is reported.
# Usage: bench/editor_core.sh [MiB] [RUNS]   (default 1024 MiB, 3 runs; builds build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-1024}
runs=${2:-3}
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
results=$work/results.txt
: >"$results"
for run in $(seq "$runs"); do
  echo "cat $(seconds "cat '$work/input.bin' > /dev/null")" >>"$results"
  echo "cp $(seconds "cp '$work/input.bin' '$work/copy.bin' && sync")" >>"$results"
  echo "cpover $(seconds "cp '$work/input.bin' '$work/copy.bin' && sync")" >>"$results"
  rm -f "$work/copy.bin"
  sync
  build/release/bin/editor_core_bench "$work/input.bin" "$work/saved.bin" >>"$results"
  cmp -s "$work/input.bin" "$work/saved.bin" || { echo "saved file differs from the input" >&2; exit 1; }
  rm -f "$work/saved.bin"
  sync
done
best() { awk -v k="$1" '$1 == k && (m == "" || $2 < m) { m = $2 } END { print m }' "$results"; }
cat_s=$(best cat); cp_s=$(best cp); cpover_s=$(best cpover); load_s=$(best load); save_s=$(best save)
resave_s=$(best resave); insert_s=$(best insert); delete_s=$(best delete)

printf 'file: %d MiB, best of %d runs\n' "$mib" "$runs"
printf 'cat > /dev/null:    %s s (%s GB/s)\n' "$cat_s" "$(awk -v s="$cat_s" -v m="$mib" 'BEGIN { printf "%.2f", m * 1048576 / s / 1e9 }')"
printf 'load:               %s s (%s GB/s)\n' "$load_s" "$(awk -v s="$load_s" -v m="$mib" 'BEGIN { printf "%.2f", m * 1048576 / s / 1e9 }')"
printf 'cp + sync, new copy:          %s s\n' "$cp_s"
printf 'save, new file:               %s s (%s x cp + sync)\n' "$save_s" "$(awk -v a="$save_s" -v b="$cp_s" 'BEGIN { printf "%.2f", a / b }')"
printf 'cp + sync over the copy:      %s s\n' "$cpover_s"
printf 'save over the file just saved: %s s (%s x cp + sync over the copy)\n' "$resave_s" "$(awk -v a="$resave_s" -v b="$cpover_s" 'BEGIN { printf "%.2f", a / b }')"
printf 'insert 1 byte at 0: %s s\n' "$insert_s"
printf 'delete 1 byte at 0: %s s\n' "$delete_s"
echo "all runs:"
sed 's/^/  /' "$results"
