#!/usr/bin/env bash
# Drives vantrel.exe under Wine as a user would, on a virtual X display with
# openbox as window manager: types hex digits, goes to an offset with Alt+G,
# types again, opens a message box, saves with F2 and quits with Alt+X, then
# checks the file's bytes. Every step waits for its effect (a window caption,
# the file's content, the end of the process); the whole run is bounded.
#   scripts/wine_editor_proof.sh [VANTREL_EXE] [SCREENSHOT_PNG]
# VANTREL_EXE defaults to build/windows/bin/vantrel.exe. With SCREENSHOT_PNG,
# the screen is grabbed while the Goto dialog is open. The Wine prefix is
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
export WINEDEBUG=-all
# No Mono or Gecko installer asking questions when the prefix is made.
export WINEDLLOVERRIDES="mscoree=;mshtml="
work=$(mktemp -d)
xvfb_pid= wm_pid= editor_pid=
cleanup() {
  [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
  "$(dirname "$wine")/wineserver" -k 2>/dev/null || wineserver -k 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start=$SECONDS
fail() {
  echo "wine_editor_proof: FAIL: $*" >&2
  cmp -l "$work/sample.bin" "$work/expected.bin" >&2 || true
  exit 1
}
# wait_for DESCRIPTION COMMAND...: polls until COMMAND succeeds, within the limit.
wait_for() {
  local what=$1; shift
  until "$@" >/dev/null 2>&1; do
    (( SECONDS - start < limit )) || fail "timed out waiting for $what"
    sleep 0.1
  done
  echo "  $what ($((SECONDS - start)) s)"
}
has_window() { xdotool search --name "$1"; }
no_window() { ! xdotool search --name "$1"; }
# Keys go to the window that has the focus: each typing waits for it.
active() { local name; name=$(xdotool getactivewindow getwindowname) && [[ $name =~ $1 ]]; }
saved() { cmp -s "$work/sample.bin" "$work/expected.bin"; }
editor_gone() { ! kill -0 "$editor_pid"; }

# The virtual display, on the first free number.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
wait_for "X display" test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"
openbox >/dev/null 2>&1 &
wm_pid=$!
wait_for "window manager" xdotool get_desktop

# A line of text and every byte value; the editor starts in Hex, FIXED
# length, 16 bytes a row. The expected file has 12 34 at offset 0 and AB CD
# at offset 0x1c.
python3 - "$work/sample.bin" "$work/expected.bin" <<'PY'
import sys
sample = b"VANtrel sample file: bytes 0 to 255 follow.\n" + bytes(range(256))
open(sys.argv[1], "wb").write(sample)
edited = bytearray(sample)
edited[0:2] = b"\x12\x34"
edited[0x1C:0x1E] = b"\xab\xcd"
open(sys.argv[2], "wb").write(edited)
PY
[ -d "$WINEPREFIX" ] || echo "  making the Wine prefix $WINEPREFIX (first run only)"
(cd "$work" && exec "$wine" "$exe" 'sample.bin') >"$work/wine.log" 2>&1 &
editor_pid=$!

wait_for "main window" has_window '^VANtrel - '
window=$(xdotool search --name '^VANtrel - ' | head -n1)
xdotool windowactivate "$window" 2>/dev/null || true
wait_for "main window active" active '^VANtrel - '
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
xdotool key alt+x
wait_for "editor ended" editor_gone
wait "$editor_pid" || fail "vantrel.exe exited with status $?"
editor_pid=
echo "wine_editor_proof: passed in $((SECONDS - start)) s"
