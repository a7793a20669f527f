#!/usr/bin/env bash
# Drives vantrel.exe under Wine as a user would, on a virtual X display with
# openbox as window manager: types hex digits, goes to an offset with Alt+G,
# types again, opens a message box, saves with F2, widens the rows past the
# screen and switches formats (the window refits, never past the screen),
# saves again with Save As under the name it offers, and quits with Alt+X,
# checking the file's bytes; then --batch, which says it is the Linux
# program's; then a sparse file over 4 GiB: the end, Goto near it, bytes
# typed and saved in place. Every step waits for its effect (a window caption or size, the
# file's content, the end of the process); the whole run is bounded.
#   scripts/wine_editor_proof.sh [VANTREL_EXE] [SCREENSHOT_PNG]
# VANTREL_EXE defaults to build/windows/bin/vantrel.exe. With SCREENSHOT_PNG,
# the screen is grabbed while the Goto dialog is open, and as NAME-large.png at
# the end of the 5 GiB file. The Wine prefix is
# PROOF_WINEPREFIX, by default one beside the executable's folder (made on
# first use, about 20 s).
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$(realpath "${1:-build/windows/bin/vantrel.exe}")
screenshot=${2:+$(realpath -m "$2")}
limit=${PROOF_TIMEOUT:-120}

for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "wine_editor_proof: $tool is missing" >&2; exit 1; }
done
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || { echo "wine_editor_proof: wine is missing" >&2; exit 1; }
[ -f "$exe" ] || { echo "wine_editor_proof: no $exe" >&2; exit 1; }

# A prefix of the proof's own: a prefix whose desktop was started by programs
# without a display would show no window. It is stopped whole at the end.
export WINEPREFIX=${PROOF_WINEPREFIX:-$(dirname "$(dirname "$exe")")/wine-proof-prefix}
source scripts/wine_display.sh

start=$SECONDS
fail() {
  echo "wine_editor_proof: FAIL: $*" >&2
  cmp -l "$work/sample.bin" "$work/expected.bin" >&2 || true
  exit 1
}
has_window() { xdotool search --name "$1"; }
no_window() { ! xdotool search --name "$1"; }
saved() { cmp -s "$work/sample.bin" "$work/expected.bin"; }
saved_again() { cmp -s "$work/sample.bin" "$work/expected2.bin"; }
editor_gone() { ! kill -0 "$editor_pid"; }
# The main window's outer width and left edge (the frame openbox adds included).
window_width() { xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, a, "x"); print a[1] }'; }
window_left() { xdotool getwindowgeometry "$window" | awk '/Position/ { split($2, a, ","); print a[1] }'; }
width_is_not() { [ "$(window_width)" != "$1" ]; }
width_is() { [ "$(window_width)" = "$1" ]; }
# Keys to the Set Display Width dialog: a new width for the current format.
set_width() {
  xdotool key alt+minus
  # The edit box has the focus with its text selected: typing replaces it.
  wait_for "Set Display Width dialog active" active 'Set Display Width'
  xdotool type --delay 30 "$1"
  xdotool key Return
  wait_for "Set Display Width dialog closed" no_window 'Set Display Width'
  wait_for "main window active" active '^VANtrel - '
}

# open_editor FILE: vantrel.exe on FILE of the scratch folder (editor_pid),
# until its main window (window) is active.
open_editor() {
  (cd "$work" && exec "$wine" "$exe" "$1") >"$work/wine-$1.log" 2>&1 &
  editor_pid=$!
  wait_for "main window on $1" has_window "^VANtrel - .*$1"
  window=$(xdotool search --name "^VANtrel - .*$1" | head -n1)
  xdotool windowactivate "$window" 2>/dev/null || true
  wait_for "main window active" active '^VANtrel - '
}

start_display 1024x768

# A line of text and every byte value; the editor starts in Hex, FIXED
# length, 16 bytes a row. The expected file has 12 34 at offset 0 and AB CD
# at offset 0x1c.
python3 - "$work/sample.bin" "$work/expected.bin" "$work/expected2.bin" <<'PY'
import sys
sample = b"VANtrel sample file: bytes 0 to 255 follow.\n" + bytes(range(256))
open(sys.argv[1], "wb").write(sample)
edited = bytearray(sample)
edited[0:2] = b"\x12\x34"
edited[0x1C:0x1E] = b"\xab\xcd"
open(sys.argv[2], "wb").write(edited)
edited[0x1E] = 0xEF
open(sys.argv[3], "wb").write(edited)
PY
[ -d "$WINEPREFIX" ] || echo "  making the Wine prefix $WINEPREFIX (first run only)"
open_editor sample.bin
xdotool type --delay 30 '1234'
xdotool key alt+g
wait_for "Goto dialog active" active 'Goto Offset'
if [ -n "$screenshot" ]; then
  # The window and its dialog: the black root around them is trimmed.
  mkdir -p "$(dirname "$screenshot")"
  import -window root png:- | convert - -trim +repage "$screenshot"
fi
xdotool type --delay 30 '1c'
xdotool key Return
wait_for "Goto dialog closed" no_window 'Goto Offset'
wait_for "main window active" active '^VANtrel - '
xdotool type --delay 30 'abcd'
# Copy without a selection: a warning box.
xdotool key ctrl+c
wait_for "message box active" active '^VANtrel Copy$'
xdotool key Return
wait_for "message box closed" no_window '^VANtrel Copy$'
wait_for "main window active" active '^VANtrel - '
# The About box from the menu: Escape leaves it open, so the digits typed next
# go nowhere (had it closed, they would change a byte of the file); Return
# presses Close.
xdotool key F10 h a
wait_for "About box active" active '^About$'
xdotool key Escape
xdotool type --delay 30 '55'
xdotool key Return
wait_for "About box closed" no_window '^About$'
wait_for "main window active" active '^VANtrel - '
xdotool key F2
wait_for "saved bytes" saved

# Rows wider than the screen: the window refits to at most the screen's width
# (1024 here) and shows a horizontal scroll bar; Octal refits it narrower, Hex
# at 16 bytes a row brings back the first width.
hex_width=$(window_width)
set_width 80
wait_for "window refitted to 80 bytes a row" width_is_not "$hex_width"
wide=$(window_width)
(( wide <= 1024 && $(window_left) >= 0 && $(window_left) + wide <= 1024 )) ||
  fail "window of ${wide} px at x $(window_left) is not within the 1024 px screen"
xdotool key alt+o
wait_for "window refitted to octal" width_is_not "$wide"
(( $(window_width) < wide )) || fail "octal window $(window_width) px is not narrower than $wide px"
xdotool key alt+h
wait_for "window back to hex at 80 bytes" width_is "$wide"
set_width 16
wait_for "window back to its first width" width_is "$hex_width"

# Save As offers the current name in its folder: Return saves there (after
# the question about replacing the file).
xdotool type --delay 30 'ef'
xdotool key F10 f a
wait_for "Save As chooser active" active '^VANtrel Save File$'
questions() { [ "$(xdotool search --name '^VANtrel Save File$' | wc -l)" -ge 2 ]; }
press_until "replace question" Return questions
press_until "saved again under the offered name" y saved_again
# Under Wine and openbox the chooser and its question leave no window active:
# the user clicks the editor's window.
xdotool windowactivate "$window" 2>/dev/null || true
wait_for "main window active" active '^VANtrel - '
xdotool key alt+x
wait_for "editor ended" editor_gone
wait "$editor_pid" || fail "vantrel.exe exited with status $?"
editor_pid=

# Batch mode is the Linux program's: vantrel.exe says so and ends with status 2.
(cd "$work" && exec "$wine" "$exe" --batch script.txt sample.bin) >"$work/batch.log" 2>&1 &
editor_pid=$!
wait_for "batch-mode message" active '^VANtrel$'
press_until "batch-mode message closed" Return editor_gone
status=0
wait "$editor_pid" || status=$?
editor_pid=
[ "$status" -eq 2 ] || fail "vantrel.exe --batch exited with status $status, not 2"
saved_again || fail "vantrel.exe --batch changed the file"

# A sparse file over 4 GiB opens at once in a window wider than the small
# file's (nine-digit offsets). Ctrl+End, Left and a byte typed change the byte
# before the last; Goto near the end and a byte typed change another; F2 writes
# both in place, and the file stays sparse.
size=$(( (5 << 30) + 3 ))
truncate -s "$size" "$work/large.bin"
byte_at() { dd if="$work/large.bin" bs=1 skip="$1" count=1 status=none | od -An -tx1 | tr -d ' '; }
byte_is() { [ "$(byte_at "$1")" = "$2" ]; }
open_editor large.bin
(( $(window_width) > hex_width )) ||
  fail "the 5 GiB file's window ($(window_width) px) is not wider than the small file's ($hex_width px)"
# The same keys again if the first ones came before the window took them.
type_before_the_end() {
  xdotool key ctrl+End Left
  xdotool type --delay 30 '5a'
  if [ -n "$screenshot" ]; then
    import -window root png:- | convert - -trim +repage "${screenshot%.png}-large.png"
  fi
  xdotool key F2
}
act_until "byte before the last saved" type_before_the_end byte_is $((size - 2)) 5a
press_until "Goto dialog active" alt+g active 'Goto Offset'
xdotool type --delay 30 '13fffff40'
xdotool key Return
wait_for "Goto dialog closed" no_window 'Goto Offset'
wait_for "main window active" active '^VANtrel - '
xdotool type --delay 30 'a5'
xdotool key F2
wait_for "byte near the end saved" byte_is $((0x13fffff40)) a5
xdotool key alt+x
wait_for "editor ended" editor_gone
wait "$editor_pid" || fail "vantrel.exe exited with status $? on the 5 GiB file"
editor_pid=
[ "$(byte_at $((0x13fffff3f)))$(byte_at $((0x13fffff41)))$(byte_at $((size - 1)))" = 000000 ] ||
  fail "bytes beside the ones typed changed"
used=$(du -k "$work/large.bin" | cut -f1)
(( used < 1024 )) || fail "the 5 GiB file takes ${used} KiB on the disk after the saves: no longer sparse"
echo "wine_editor_proof: passed in $((SECONDS - start)) s"
