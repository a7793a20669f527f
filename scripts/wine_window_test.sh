#!/usr/bin/env bash
# Runs a Windows test program that opens windows under Wine, on a virtual X
# display of its own, in the Wine prefix of the editor's proof (made on first
# use), which is stopped whole at the end.
#   scripts/wine_window_test.sh TEST_EXE [ARGUMENTS...]
set -euo pipefail
exe=$(realpath "$1")
shift
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
export WINEPREFIX=${PROOF_WINEPREFIX:-$(dirname "$(dirname "$exe")")/wine-proof-prefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  "$(dirname "$wine")/wineserver" -k 2>/dev/null || wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "wine_window_test: no X display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
"$wine" "$exe" "$@"
