#!/usr/bin/env bash
# Search, replace and export of the editor's data operations, each timed as a
# whole vantrel-batch process (load the file, run the dialog and the command,
# close) next to the outside tool doing the same job on the same file in the
# same run: grep for the searches, sed for the replacement, od for the export.
#
#   bench/editor_ops.sh [MiB of the search file] [RUNS]   (default 1024 MiB, 3 runs)
#
# Builds build/release. Prints best and median seconds of each and the ratio of
# the medians (editor / tool; below 1: the editor is faster). The lines marked
# "inner" time the engine alone on a document already in memory.
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-1024}
runs=${2:-3}
. bench/editor_lib.sh
build_release vantrel-batch editor_ops_bench
bench=$PWD/build/release/bin/editor_ops_bench
make_work ops
export LC_ALL=C

"$bench" make "$work/big.bin" "$mib"
"$bench" matches "$work/matches.bin" 64 1000000
"$bench" make "$work/export.bin" 64
cat "$work/big.bin" "$work/matches.bin" "$work/export.bin" >/dev/null  # into the page cache

# The vantrel-batch scripts.
search_absent_script "$work/search.txt"
cat >"$work/searchi.txt" <<'EOF'
dialog Find text 101 zqxjvkwp
dialog Find check 103
dialog Find check 106
dialog Find check 110
dialog Find check 121
dialog Find check 515
dialog Find uncheck 122
dialog Find ok
key Alt+S
close
EOF
cat >"$work/replace.txt" <<'EOF'
command 127
dialog Replace text 101 ZZZZ
dialog Replace text 123 ABCDEFGH
dialog Replace check 103
dialog Replace check 106
dialog Replace check 110
dialog Replace check 121
dialog Replace check 515
dialog Replace check 122
dialog Replace uncheck 124
dialog Replace ok
key Alt+R
answer no
close
EOF
cat >"$work/export.txt" <<EOF
dialog ASCII_Export text 101 0
dialog ASCII_Export check 105
dialog ASCII_Export text 102 $((64 * 1024 * 1024))
dialog ASCII_Export check 107
dialog ASCII_Export check 113
dialog ASCII_Export text 1003 16
dialog ASCII_Export check 121
dialog ASCII_Export ok
chooser $work/export.txt.out
command 301
close
EOF

# The checks, once: each script runs to its end and does what the tool does.
rm -f "$VANTREL_INI"
for s in search searchi; do
  said=$("$batch" "$work/$s.txt" "$work/big.bin")
  [ "$said" = "Search: Not Found!" ] || { echo "$s: $said" >&2; exit 1; }
done
"$batch" "$work/export.txt" "$work/export.bin" >/dev/null
od -An -tu1 -v "$work/export.bin" | cmp -s - "$work/export.txt.out" || { echo "export differs from od" >&2; exit 1; }

results=$work/results.txt
: >"$results"
for _ in $(seq "$runs"); do
  rm -f "$VANTREL_INI" "$work/export.txt.out"
  echo "search|ours|$(seconds "'$batch' '$work/search.txt' '$work/big.bin'" /dev/null)" >>"$results"
  echo "search|tool|$(seconds "grep -c -F -a \$'\\xff\\xff\\xff\\xff' '$work/big.bin' || true" /dev/null)" >>"$results"
  echo "searchi|ours|$(seconds "'$batch' '$work/searchi.txt' '$work/big.bin'" /dev/null)" >>"$results"
  echo "searchi|tool|$(seconds "grep -c -F -a -i zqxjvkwp '$work/big.bin' || true" /dev/null)" >>"$results"
  rm -f "$VANTREL_INI"  # the replace script unlocks the length from the default settings
  echo "replace|ours|$(seconds "'$batch' '$work/replace.txt' '$work/matches.bin'" /dev/null)" >>"$results"
  echo "replace|tool|$(seconds "sed 's/ZZZZ/ABCDEFGH/g' '$work/matches.bin'" "$work/sed.bin")" >>"$results"
  echo "export|ours|$(seconds "'$batch' '$work/export.txt' '$work/export.bin'" /dev/null)" >>"$results"
  echo "export|tool|$(seconds "od -An -tu1 -v '$work/export.bin'" "$work/od.txt")" >>"$results"
  rm -f "$work/sed.bin" "$work/od.txt"
done

row_format='%-46s %8s %8s  %-16s %8s %8s %8s\n'
printf '%d runs each; seconds, whole processes (best, median)\n' "$runs"
printf "$row_format" "vantrel-batch" "best" "median" "tool" "best" "median" "ratio"
row search "search 4 bytes (absent), ${mib} MiB" "grep -c -F -a"
row searchi "search 8 letters ignoring case, ${mib} MiB" "grep -c -F -a -i"
row replace "replace ZZZZ by ABCDEFGH, 64 MiB, 1e6 matches" "sed s///g"
row export "export 64 MiB as U8, 16 columns" "od -An -tu1 -v"

# The engine alone, on the document already in memory.
echo "inner search 4 bytes, ${mib} MiB: $("$bench" search "$work/big.bin")"
echo "inner search 8 letters ignoring case, ${mib} MiB: $("$bench" searchi "$work/big.bin")"
echo "inner replace ZZZZ by ABCDEFGH, 64 MiB: $("$bench" replace "$work/matches.bin")"
echo "inner export 64 MiB as U8, 16 columns: $("$bench" export "$work/export.bin" "$work/export-inner.txt")"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
