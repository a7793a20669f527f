#!/usr/bin/env bash
# Print to File of a random file in Hex, 16 bytes per row, timed as a whole
# vantrel-batch process (load, Print to File of the entire file, close) next
# to xxd -g1 and hexdump -C writing their dumps of the same file, in the same run.
#
#   bench/editor_print.sh [MiB] [RUNS]   (default 64 MiB, 3 runs; builds build/release)
#
# Prints best and median seconds of each and the ratio of the medians (editor /
# tool; below 1: the editor is faster). The "inner" line times the row writer
# alone on bytes already in memory (editor_print_bench), best of the runs.
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-64}
runs=${2:-3}
. bench/editor_lib.sh
build_release vantrel-batch editor_print_bench
make_work print
input=$work/input.bin
head -c $((mib * 1024 * 1024)) /dev/urandom >"$input"
printf 'dialog HexPrint check 108\ndialog HexPrint ok\nchooser %s\ncommand 506\nclose\n' "$work/printed.txt" \
  >"$work/print.txt"

cat "$input" >/dev/null  # into the page cache
results=$work/results.txt
: >"$results"
for _ in $(seq "$runs"); do
  rm -f "$VANTREL_INI" "$work/printed.txt"
  echo "print|ours|$(seconds "'$batch' '$work/print.txt' '$input'" /dev/null)" >>"$results"
  [ -s "$work/printed.txt" ] || { echo "Print to File wrote nothing" >&2; exit 1; }
  rm -f "$work/printed.txt"
  echo "print|xxd|$(seconds "xxd -g1 '$input'" "$work/dump.txt")" >>"$results"
  rm -f "$work/dump.txt"
  echo "print|hexdump|$(seconds "hexdump -C '$input'" "$work/dump.txt")" >>"$results"
  rm -f "$work/dump.txt"
  echo "inner $(build/release/bin/editor_print_bench "$input" "$work/printed.txt")" >>"$results"
  rm -f "$work/printed.txt"
done

IFS='|' read -r ob om <<<"$(stat print ours)"
printf 'input: %d MiB, %d runs each; seconds, whole processes (best, median)\n' "$mib" "$runs"
printf '%-40s %8s %8s %8s\n' "" "best" "median" "ratio"
printf '%-40s %8s %8s\n' "vantrel-batch, Print to File" "$ob" "$om"
for tool in xxd hexdump; do
  IFS='|' read -r tb tm <<<"$(stat print "$tool")"
  printf '%-40s %8s %8s %8s\n' "$([ "$tool" = xxd ] && echo "xxd -g1" || echo "hexdump -C")" "$tb" "$tm" \
    "$(ratio "$om" "$tm")"
done
echo "(ratio: the editor's median over the tool's)"
printf 'inner print to file: %s s\n' "$(awk '$1 == "inner" && (m == "" || $2 < m) { m = $2 } END { print m }' "$results")"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
