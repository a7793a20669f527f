#!/usr/bin/env bash
# Load and save of a large file, timed as whole vantrel-batch processes next to
# cat and cp + sync on the same file in the same run:
#   load, close                          against  cat FILE > /dev/null
#   load, Save As a new file, close      against  cp FILE COPY && sync
#   load, Save As over that file, close  against  cp over the copy && sync
#   load, insert a byte at 0, delete it, close without saving  against  cat
#
#   bench/editor_core.sh [MiB] [RUNS]   (default 1024 MiB, 3 runs; builds build/release)
#
# Prints best and median seconds of each and the ratio of the medians (editor /
# tool; below 1: the editor is faster). The lines marked "inner" time the
# document's functions alone (editor_core_bench), best of the runs.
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
. bench/editor_lib.sh
build_release vantrel-batch editor_core_bench
make_work core
input=$work/input.bin
head -c $((mib * 1024 * 1024)) /dev/urandom >"$input"
sync

echo "close" >"$work/load.txt"
printf 'chooser %s\ncommand 24334\nclose\n' "$work/saved.bin" >"$work/save.txt"
printf 'command 127\nkey Ins\nkey Del\nanswer no\nclose\n' >"$work/insert.txt"

cat "$input" >/dev/null  # into the page cache
results=$work/results.txt
: >"$results"
for _ in $(seq "$runs"); do
  rm -f "$VANTREL_INI" "$work/saved.bin" "$work/copy.bin"
  echo "load|ours|$(seconds "'$batch' '$work/load.txt' '$input'" /dev/null)" >>"$results"
  echo "load|tool|$(seconds "cat '$input'" /dev/null)" >>"$results"
  echo "save|ours|$(seconds "'$batch' '$work/save.txt' '$input'" /dev/null)" >>"$results"
  echo "save|tool|$(seconds "cp '$input' '$work/copy.bin' && sync" /dev/null)" >>"$results"
  echo "resave|ours|$(seconds "'$batch' '$work/save.txt' '$input'" /dev/null)" >>"$results"
  echo "resave|tool|$(seconds "cp '$input' '$work/copy.bin' && sync" /dev/null)" >>"$results"
  cmp -s "$input" "$work/saved.bin" || { echo "saved file differs from the input" >&2; exit 1; }
  rm -f "$VANTREL_INI"  # the script unlocks the length from the default settings
  echo "insert|ours|$(seconds "'$batch' '$work/insert.txt' '$input'" /dev/null)" >>"$results"
  echo "insert|tool|$(seconds "cat '$input'" /dev/null)" >>"$results"
  rm -f "$work/saved.bin" "$work/copy.bin"
  sync
  build/release/bin/editor_core_bench "$input" "$work/saved.bin" | sed 's/^/inner /' >>"$results"
done

row_format='%-40s %8s %8s  %-26s %8s %8s %8s\n'
inner() { awk -v k="$1" '$1 == "inner" && $2 == k && (m == "" || $3 < m) { m = $3 } END { print m }' "$results"; }

printf 'file: %d MiB, %d runs each; seconds, whole processes (best, median)\n' "$mib" "$runs"
printf "$row_format" "vantrel-batch" "best" "median" "tool" "best" "median" "ratio"
row load "load, close" "cat > /dev/null"
row save "load, Save As new file, close" "cp + sync, new copy"
row resave "load, Save As over it, close" "cp + sync over the copy"
row insert "load, insert + delete at 0, close" "cat > /dev/null"
for k in load save resave insert delete; do printf 'inner %-6s %s s\n' "$k" "$(inner "$k")"; done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
