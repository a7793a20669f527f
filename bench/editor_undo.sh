#!/usr/bin/env bash
# Undo and redo, timed as whole vantrel-batch processes in the same run as the
# change they take back:
#   a 64 MiB file with 1,000,000 matches of "ZZZZ": load and close; load,
#   replace all (ZZZZ -> ABCDEFGH, and ZZZZ -> XY), close; the same then Undo;
#   the same then Undo and Redo; and sed writing the replaced file, whole
#   process, beside them. The replace is (replace) - (load), the undo
#   (undo) - (replace), the redo (redo) - (undo), each from the medians.
#   a 1 GiB file: load and close; load, insert a byte at 0, close; the same
#   then Undo. Skipped with a message when memory or /tmp is short.
#
#   bench/editor_undo.sh [RUNS] [MiB] [MATCHES] [BIG_MiB]   (default 5, 64, 1000000, 1024)
#
# Builds build/release and checks once per case that the undone file equals
# the input and the redone one the replaced file.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
mib=${2:-64}
count=${3:-1000000}
big_mib=${4:-1024}
. bench/editor_lib.sh
build_release vantrel-batch editor_ops_bench
make_work undo
export LC_ALL=C

input=$work/input.bin
build/release/bin/editor_ops_bench matches "$input" "$mib" "$count"

# script FILE NEW UNDO(0|1) REDO(0|1) SAVE(0|1): length unlocked, replace all, then undo and redo.
replace_script() {
  {
    echo "command 127"
    if [ -n "$2" ]; then
      echo "dialog Replace text 101 ZZZZ"
      echo "dialog Replace text 123 $2"
      for item in 103 106 110 121 515 122; do echo "dialog Replace check $item"; done
      echo "dialog Replace uncheck 124"
      echo "dialog Replace ok"
      echo "key Alt+R"
    fi
    [ "$3" = 1 ] && echo "key Ctrl+Z"
    [ "$4" = 1 ] && echo "key Ctrl+Y"
    [ "$5" = 1 ] && echo "key F2"
    # A document away from the loaded one asks on closing.
    if [ -n "$2" ] && { [ "$3" = 0 ] || [ "$4" = 1 ]; } && [ "$5" = 0 ]; then echo "answer no"; fi
    echo "close"
  } >"$1"
}

results=$work/results.txt
: >"$results"
median() { # median of the runs of case $1
  awk -F'|' -v c="$1" '$1 == c { print $2 }' "$results" | sort -n |
    awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }

replace_script "$work/load.txt" "" 0 0 0
cat "$input" >/dev/null  # into the page cache
for new in ABCDEFGH XY; do
  # Check once: undone equals the input, redone equals sed's replace.
  sed "s/ZZZZ/$new/g" "$input" >"$work/sed.bin"
  for undo_redo in "1 0" "1 1"; do
    read -r u r <<<"$undo_redo"
    replace_script "$work/check.txt" "$new" "$u" "$r" 1
    cp "$input" "$work/saved.bin"
    rm -f "$VANTREL_INI"
    "$batch" "$work/check.txt" "$work/saved.bin" >/dev/null
    want=$input
    [ "$r" = 1 ] && want=$work/sed.bin
    if ! cmp -s "$work/saved.bin" "$want"; then
      echo "$new: undo $u redo $r gives a wrong file" >&2
      exit 1
    fi
  done
  rm -f "$work/saved.bin" "$work/sed.bin"
  replace_script "$work/replace-$new.txt" "$new" 0 0 0
  replace_script "$work/undo-$new.txt" "$new" 1 0 0
  replace_script "$work/redo-$new.txt" "$new" 1 1 0
  for _ in $(seq "$runs"); do
    for step in load replace undo redo; do
      script=$work/$step-$new.txt
      [ "$step" = load ] && script=$work/load.txt
      rm -f "$VANTREL_INI"
      echo "$step-$new|$(seconds "'$batch' '$script' '$input'" /dev/null)" >>"$results"
    done
    # The outside anchor: sed writing the replaced file, whole process.
    echo "sed-$new|$(seconds "sed 's/ZZZZ/$new/g' '$input'" "$work/sed.bin")" >>"$results"
    rm -f "$work/sed.bin"
  done
done

printf 'file: %d MiB, %d matches of ZZZZ; %d runs each; seconds, whole processes, medians\n' "$mib" "$count" "$runs"
printf '%-18s %8s %8s %8s %8s %8s %14s %14s\n' "new text" "load" "replace" "undo" "redo" "sed" "undo/replace" \
  "redo/replace"
for new in ABCDEFGH XY; do
  load=$(median "load-$new")
  replace=$(minus "$(median "replace-$new")" "$load")
  undo=$(minus "$(median "undo-$new")" "$(median "replace-$new")")
  redo=$(minus "$(median "redo-$new")" "$(median "undo-$new")")
  printf '%-18s %8s %8s %8s %8s %8s %14s %14s\n' "$new" "$load" "$replace" "$undo" "$redo" "$(median "sed-$new")" \
    "$(ratio "$undo" "$replace")" "$(ratio "$redo" "$replace")"
done
rm -f "$input"

# One byte inserted at the front of a large file, and undone.
need_mib=$((big_mib * 3 + 512))
avail_mib=$(awk '/MemAvailable/ { print int($2 / 1024) }' /proc/meminfo)
free_mib=$(df -Pm /tmp | awk 'NR == 2 { print $4 }')
if [ "$avail_mib" -lt "$need_mib" ] || [ "$free_mib" -lt $((big_mib + 64)) ]; then
  echo "front insert of $big_mib MiB skipped: $avail_mib MiB of memory and $free_mib MiB in /tmp free, $need_mib and $((big_mib + 64)) needed"
else
  big=$work/big.bin
  head -c $((big_mib * 1024 * 1024)) /dev/urandom >"$big"
  printf 'close\n' >"$work/big-load.txt"
  printf 'command 127\nkey Ins\nanswer no\nclose\n' >"$work/big-insert.txt"
  printf 'command 127\nkey Ins\nkey Ctrl+Z\nclose\n' >"$work/big-undo.txt"
  cat "$big" >/dev/null
  for _ in $(seq "$runs"); do
    for step in load insert undo; do
      rm -f "$VANTREL_INI"
      echo "big-$step|$(seconds "'$batch' '$work/big-$step.txt' '$big'" /dev/null)" >>"$results"
    done
  done
  load=$(median big-load)
  insert=$(minus "$(median big-insert)" "$load")
  undo=$(minus "$(median big-undo)" "$(median big-insert)")
  printf '%d MiB, a byte inserted at 0: load %s, insert %s, undo %s seconds (medians of %d runs)\n' \
    "$big_mib" "$load" "$insert" "$undo" "$runs"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
