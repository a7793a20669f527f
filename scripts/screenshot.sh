#!/usr/bin/env bash
# Takes the screenshot of the editor shown in the README: starts vantrel under
# a virtual X display with the openbox window manager on a small sample file
# and grabs its window with ImageMagick's import.
#   scripts/screenshot.sh [BUILD_DIR] [OUTPUT] [oem|ansi] [SCALE]
# (defaults build/release, built if needed; docs/vantrel.png; oem; 1). SCALE 2
# shows the window on a display scaled to 200 % (QT_SCALE_FACTOR), on a
# screen twice as large.
set -euo pipefail
cd "$(dirname "$0")/.."
racine=$(pwd)
build=${1:-build/release}
sortie=${2:-docs/vantrel.png}
police=${3:-oem}
scale=${4:-1}

for outil in xvfb-run openbox import xdotool xprop; do
  if ! command -v "$outil" >/dev/null; then
    case "$outil" in
      xvfb-run) paquet=xvfb ;;
      import) paquet=imagemagick ;;
      xprop) paquet=x11-utils ;;
      *) paquet=$outil ;;
    esac
    if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$paquet"
  fi
done

if [ ! -x "$build/bin/vantrel" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target vantrel
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A sample with text, every byte value and a few zeros, like a small header.
{ printf 'VANtrel sample file: bytes 0 to 255 follow.\n'; python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)))'; } > "$work/sample.bin"
mkdir -p "$work/home" "$(dirname "$sortie")"
[ "$police" = ansi ] && numero=2 || numero=1
printf '[Settings]\nFont Number=%s\n' "$numero" > "$work/vantrel.ini"

# Inside the virtual display: start the window manager and the editor, wait
# for the editor's window, let it draw, grab the window, stop both.
cat > "$work/grab.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
openbox &
wm=$!
# The editor is started once the window manager is up, so it frames the window.
for essai in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
"$1" "$2" &
pid=$!
id=$(timeout 20 xdotool search --sync --onlyvisible --name '^VANtrel - ')
id=${id%%$'\n'*}
sleep 2
# The window manager may still be framing the window: try again a few times.
for essai in 1 2 3 4 5; do
  import -window "$id" "$3" 2>/dev/null && break
  sleep 1
done
kill "$pid" "$wm"
wait "$pid" "$wm" 2>/dev/null || true
[ -s "$3" ]
INNER
chmod +x "$work/grab.sh"
HOME="$work/home" XDG_CONFIG_HOME="$work/home" VANTREL_INI="$work/vantrel.ini" QT_QPA_PLATFORM=xcb \
  QT_SCALE_FACTOR="$scale" \
  xvfb-run -a -n $((100 + RANDOM % 400)) -s "-screen 0 $((800 * scale))x$((600 * scale))x24" \
  "$work/grab.sh" "$racine/$build/bin/vantrel" "$work/sample.bin" \
  "$(realpath -m "$sortie")"
echo "wrote $sortie"
