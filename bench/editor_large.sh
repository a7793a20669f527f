#!/usr/bin/env bash
# Files larger than the whole-load limit, read as needed, each case timed as
# whole vantrel-batch processes beside its reference in the same run:
#   open and close a 16 GiB sparse file      against  the same on a 1 MiB file
#                                            (and the peak memory of the process)
#   search an absent 4-byte pattern, 1 GiB   against  grep -c -F -a on the same file
#   the same through a 16 GiB sparse file    against  grep -c -F -a -z on that file
#                                            (NUL ends its lines: without -z the file
#                                            is one line of 16 GiB, and grep fails)
#   overwrite a byte near the end of a 4 GiB file and save
#                                            against  the same on a 1 MiB file
#   insert a byte at 0 of a 1 GiB file and save
#                                            against  cp of the file, then sync
#
#   bench/editor_large.sh [RUNS]   (default 5; builds build/release)
#
# Files lie in /tmp: the 1 GiB file of pseudo-random bytes is in the page cache for
# the searches (read once before), and is copied afresh before each save.
# Prints best and median seconds and the ratio of the medians.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
need_kib=$((3 * 1024 * 1024 + 65536))
free_kib=$(df -Pk /tmp | awk 'NR == 2 { print $4 }')
if [ "$free_kib" -lt "$need_kib" ]; then
  echo "not enough room in /tmp: ${free_kib} KiB free, ${need_kib} KiB needed" >&2
  exit 1
fi
. bench/editor_lib.sh
build_release vantrel-batch editor_ops_bench
make_work large
export LC_ALL=C

small=$work/small.bin
sparse16=$work/sparse16.bin
sparse4=$work/sparse4.bin
big=$work/big.bin
head -c $((1 << 20)) /dev/urandom >"$small"
truncate -s 16G "$sparse16"
# Bytes without the pattern searched for (ff ff ff ff), as in bench/editor_ops.sh.
build/release/bin/editor_ops_bench make "$big" 1024

# Scripts: close; search for ff ff ff ff; a byte typed near the end and F2;
# a byte inserted at 0 and F2 (the length unlocked).
echo "close" >"$work/open.txt"
search_absent_script "$work/search.txt"
printf 'key Ctrl+End\nkey Left\ntype 5a\nkey F2\nclose\n' >"$work/byte.txt"
printf 'command 127\nkey Ins\nkey F2\nclose\n' >"$work/insert.txt"

# The checks, once: the searches run to their end; the saves write what they should.
rm -f "$VANTREL_INI"
for f in "$big" "$sparse16"; do
  said=$("$batch" "$work/search.txt" "$f")
  [ "$said" = "Search: Not Found!" ] || { echo "search: $said" >&2; exit 1; }
done
truncate -s 4G "$sparse4"
"$batch" "$work/byte.txt" "$sparse4" >/dev/null
[ "$(dd if="$sparse4" bs=1 skip=$(((4 << 30) - 2)) count=1 status=none | od -An -tx1)" = " 5a" ] ||
  { echo "the byte near the end of 4 GiB was not saved" >&2; exit 1; }
cp "$big" "$work/ins.bin"
"$batch" "$work/insert.txt" "$work/ins.bin" >/dev/null
rm -f "$VANTREL_INI"
{ printf '\0'; cat "$big"; } | cmp -s - "$work/ins.bin" || { echo "the insert at 0 was not saved" >&2; exit 1; }
rm -f "$work/ins.bin"

# Peak memory of a whole process, in KiB.
peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

cat "$big" >/dev/null  # into the page cache
results=$work/results.txt
: >"$results"
for _ in $(seq "$runs"); do
  # Settings as the search leaves them, written before the timed runs: a run
  # that had to write them (and flush them to the disk) would pay for it alone.
  rm -f "$VANTREL_INI"
  "$batch" "$work/search.txt" "$small" >/dev/null
  echo "open|ours|$(seconds "'$batch' '$work/open.txt' '$sparse16'" /dev/null)" >>"$results"
  echo "open|tool|$(seconds "'$batch' '$work/open.txt' '$small'" /dev/null)" >>"$results"
  echo "search|ours|$(seconds "'$batch' '$work/search.txt' '$big'" /dev/null)" >>"$results"
  echo "search|tool|$(seconds "grep -c -F -a \$'\\xff\\xff\\xff\\xff' '$big' || true" /dev/null)" >>"$results"
  echo "search16|ours|$(seconds "'$batch' '$work/search.txt' '$sparse16'" /dev/null)" >>"$results"
  echo "search16|tool|$(seconds "grep -c -F -a -z \$'\\xff\\xff\\xff\\xff' '$sparse16' || true" /dev/null)" >>"$results"
  truncate -s 0 "$sparse4"
  truncate -s 4G "$sparse4"
  cp "$small" "$work/small-copy.bin"
  sync
  echo "byte|ours|$(seconds "'$batch' '$work/byte.txt' '$sparse4'" /dev/null)" >>"$results"
  echo "byte|tool|$(seconds "'$batch' '$work/byte.txt' '$work/small-copy.bin'" /dev/null)" >>"$results"
  cp "$big" "$work/ins.bin"
  rm -f "$work/copy.bin"
  sync
  rm -f "$VANTREL_INI"  # the script unlocks the length from the default settings
  echo "insert|ours|$(seconds "'$batch' '$work/insert.txt' '$work/ins.bin'" /dev/null)" >>"$results"
  echo "insert|tool|$(seconds "cp '$big' '$work/copy.bin' && sync" /dev/null)" >>"$results"
  rm -f "$work/ins.bin" "$work/copy.bin"
done
rm -f "$VANTREL_INI"
rss_big=$(peak_kib "$batch" "$work/open.txt" "$sparse16")
rss_small=$(peak_kib "$batch" "$work/open.txt" "$small")
rss_search=$(peak_kib "$batch" "$work/search.txt" "$sparse16")
# grep on the sparse file: one line of 16 GiB; given 4 GiB of memory it gives up.
grep16=$( (ulimit -v $((4 << 20)); grep -c -F -a $'\xff\xff\xff\xff' "$sparse16" 2>&1) || true)

row_format='%-46s %8s %8s  %-30s %8s %8s %8s\n'
printf '%d runs each; seconds, whole processes (best, median)\n' "$runs"
printf "$row_format" "vantrel-batch" "best" "median" "reference" "best" "median" "ratio"
row open "open and close 16 GiB sparse" "open and close 1 MiB"
row search "search 4 bytes (absent), 1 GiB" "grep -c -F -a"
row search16 "search 4 bytes (absent), 16 GiB sparse" "grep -c -F -a -z"
row byte "a byte near the end of 4 GiB, F2" "the same on 1 MiB"
row insert "insert at 0 of 1 GiB, F2" "cp + sync"
echo "peak memory: open 16 GiB ${rss_big} KiB, open 1 MiB ${rss_small} KiB, search 16 GiB ${rss_search} KiB"
echo "grep -c -F -a on the 16 GiB sparse file with 4 GiB of memory: ${grep16:-(no output)}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
