#!/usr/bin/env bash
# Screenshot of vantrel.exe under Wine on a display of DPI pixels per inch
# (192: 200 %) with the Replace dialog open, as in the README. Wine is told
# the DPI through its registry, in a prefix of its own beside the executable's
# folder (made on first use); the screen is twice the usual size.
#   scripts/wine_dpi_screenshot.sh [VANTREL_EXE] [OUTPUT_PNG] [DPI]
# (defaults build/windows/bin/vantrel.exe, docs/vantrel-windows-200.png, 192)
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$(realpath "${1:-build/windows/bin/vantrel.exe}")
output=$(realpath -m "${2:-docs/vantrel-windows-200.png}")
dpi=${3:-192}
limit=120
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver=wineserver
export WINEPREFIX=$(dirname "$(dirname "$exe")")/wine-dpi-prefix
source scripts/wine_display.sh
start=$SECONDS
fail() {
  echo "wine_dpi_screenshot: $*" >&2
  exit 1
}
start_display 2400x1600
[ -f "$WINEPREFIX/system.reg" ] || { "$wine" wineboot -i >/dev/null 2>&1; "$wineserver" -w; }
for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
  "$wine" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
done
"$wineserver" -w

{ printf 'VANtrel sample file: bytes 0 to 255 follow.\n'; python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 8)'; } > "$work/sample.bin"
(cd "$work" && exec "$wine" "$exe" sample.bin) >/dev/null 2>&1 &
editor_pid=$!
wait_for "main window" xdotool search --onlyvisible --name '^VANtrel - '
window=$(xdotool search --onlyvisible --name '^VANtrel - ' | head -n1)
xdotool windowactivate "$window" 2>/dev/null || true
wait_for "main window active" active '^VANtrel - '
xdotool key alt+r
wait_for "Replace dialog active" active '^Replace$'
mkdir -p "$(dirname "$output")"
import -window root png:- | convert - -trim +repage "$output"
xdotool key Escape
wait_for "main window active" active '^VANtrel - '
xdotool key alt+x
wait "$editor_pid" 2>/dev/null || true
editor_pid=
echo "wrote $output"
