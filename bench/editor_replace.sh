#!/usr/bin/env bash
# Replace all without prompting, timed as whole vantrel-batch processes (load
# the file, replace, close without saving) against sed writing the replaced
# file, in the same run, on a 64 MiB file with 1,000,000 matches of "ZZZZ".
#
#   bench/editor_replace.sh [RUNS] [MiB] [MATCHES]   (default 5 runs, 64 MiB, 1000000)
#
# Builds build/release, checks once per case that the editor's saved result
# equals sed's output, then runs each case RUNS times, the editor and sed in
# turn, and prints one table: best and median seconds of each, and the ratio
# of the editor's median to sed's (below 1: the editor is faster).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
mib=${2:-64}
count=${3:-1000000}
. bench/editor_lib.sh
build_release vantrel-batch editor_ops_bench
make_work replace
export LC_ALL=C

input=$work/input.bin
build/release/bin/editor_ops_bench matches "$input" "$mib" "$count"
size=$((mib * 1024 * 1024))
# The selection of the scope case: from 1/8 to 7/8 of the file, both ends included.
sel_start=$((size / 8))
sel_end=$((size * 7 / 8 - 1))

# A vantrel-batch script: length unlocked, the Replace dialog filled, replace, close.
# script NAME NEW DIRECTION(106|107) SCOPE(103|104) CLOSE_ANSWER(no|yes)
script() {
  local f=$work/$1-$5.txt
  {
    echo "command 127"
    if [ "$4" = 104 ]; then
      printf 'dialog Goto text 102 %x\ndialog Goto check 105\ndialog Goto check 107\ndialog Goto ok\n' "$sel_start"
      echo "key Alt+G"
      echo "command 511"
      printf 'dialog Goto text 102 %x\ndialog Goto check 105\ndialog Goto check 107\ndialog Goto ok\n' "$sel_end"
      echo "key Alt+G"
      echo "command 512"
    fi
    echo "dialog Replace text 101 ZZZZ"
    echo "dialog Replace text 123 $2"
    echo "dialog Replace check $4"
    echo "dialog Replace check $3"
    echo "dialog Replace check 110"
    echo "dialog Replace check 121"
    echo "dialog Replace check 515"
    echo "dialog Replace check 122"
    echo "dialog Replace uncheck 124"
    echo "dialog Replace ok"
    echo "key Alt+R"
    echo "answer $5"
    echo "close"
  } >"$f"
  echo "$f"
}

# The sed command giving the same file (a scope replaces inside the selection only).
sed_command() { # NEW SCOPE
  if [ "$2" = 104 ]; then
    echo "{ head -c $sel_start '$input'; tail -c +$((sel_start + 1)) '$input' | head -c $((sel_end - sel_start + 1)) | sed 's/ZZZZ/$1/g'; tail -c +$((sel_end + 2)) '$input'; }"
  else
    echo "sed 's/ZZZZ/$1/g' '$input'"
  fi
}

# name, new text, direction, scope
cases=(
  "forward,longer ABCDEFGH|ABCDEFGH|106|103"
  "backward,longer ABCDEFGH|ABCDEFGH|107|103"
  "forward,empty||106|103"
  "backward,empty||107|103"
  "forward,shorter XY|XY|106|103"
  "backward,shorter XY|XY|107|103"
  "forward,selection|ABCDEFGH|106|104"
  "backward,selection|ABCDEFGH|107|104"
)

cat "$input" >/dev/null  # into the page cache
results=$work/results.txt
: >"$results"
for c in "${cases[@]}"; do
  IFS='|' read -r name new direction scope <<<"$c"
  # Check once that the editor's saved file is sed's file.
  cp "$input" "$work/saved.bin"
  rm -f "$VANTREL_INI"
  "$batch" "$(script check "$new" "$direction" "$scope" yes)" "$work/saved.bin" >"$work/messages.txt"
  bash -c "$(sed_command "$new" "$scope")" >"$work/sed.bin"
  if ! cmp -s "$work/saved.bin" "$work/sed.bin"; then
    echo "$name: the editor's result differs from sed's" >&2
    exit 1
  fi
  rm -f "$work/saved.bin" "$work/sed.bin"
  timed=$(script timed "$new" "$direction" "$scope" no)
  for _ in $(seq "$runs"); do
    rm -f "$VANTREL_INI"
    echo "$name|ours|$(seconds "'$batch' '$timed' '$input'" /dev/null)" >>"$results"
    echo "$name|sed|$(seconds "$(sed_command "$new" "$scope")" "$work/sed.bin")" >>"$results"
    rm -f "$work/sed.bin"
  done
done

printf 'file: %d MiB, %d matches of ZZZZ; %d runs each; seconds, whole processes\n' "$mib" "$count" "$runs"
printf 'selection: 0x%x ... 0x%x\n' "$sel_start" "$sel_end"
printf '%-26s %12s %12s %12s %12s %14s\n' "case" "editor best" "editor med" "sed best" "sed med" "editor/sed med"
for c in "${cases[@]}"; do
  IFS='|' read -r name _ <<<"$c"
  IFS='|' read -r ob om <<<"$(stat "$name" ours)"
  IFS='|' read -r sb sm <<<"$(stat "$name" sed)"
  printf '%-26s %12s %12s %12s %12s %14s\n' "$name" "$ob" "$om" "$sb" "$sm" \
    "$(ratio "$om" "$sm")"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
