#!/usr/bin/env bash
# Takes the screenshot of the editor shown in the README: starts vantrel under
# a virtual X display on a small sample file, grabs the screen with xwd and
# writes the window's part as docs/vantrel.png.
#   scripts/screenshot.sh [BUILD_DIR]   (default build/release, built if needed)
set -euo pipefail
cd "$(dirname "$0")/.."
racine=$(pwd)
build=${1:-build/release}

for outil in xvfb-run xwd; do
  if ! command -v "$outil" >/dev/null; then
    paquet=xvfb; [ "$outil" = xwd ] && paquet=x11-apps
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
mkdir -p "$work/home" docs

# Inside the virtual display: start the editor, wait for it to draw, grab the
# whole screen, stop the editor.
cat > "$work/grab.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$3")"
"$1" "$2" &
pid=$!
sleep 3
xwd -root -silent > "$3"
kill "$pid"
wait "$pid" 2>/dev/null || true
INNER
chmod +x "$work/grab.sh"
HOME="$work/home" XDG_CONFIG_HOME="$work/home" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 800x560x24" "$work/grab.sh" "$racine/$build/bin/vantrel" "$work/sample.bin" "$work/screen.xwd"

# XWD (ZPixmap, 24 or 32 bits per pixel) to PNG, cropped to what is not the
# black root window.
python3 - "$work/screen.xwd" docs/vantrel.png <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
header_size, fmt, depth, width, height = h[0], h[2], h[3], h[4], h[5]
byte_order, bpp, bytes_per_line, ncolors = h[7], h[11], h[12], h[19]
assert fmt == 2 and bpp in (24, 32), "unexpected XWD format"
pix = data[header_size + 12 * ncolors:]
step = bpp // 8
def rgb(x, y):
    o = y * bytes_per_line + x * step
    p = pix[o:o + step]
    v = int.from_bytes(p, "little" if byte_order == 0 else "big")
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255)
xs, ys = [], []
for y in range(height):
    for x in range(0, width, 4):
        if rgb(x, y) != (0, 0, 0):
            xs.append(x); ys.append(y)
x0, x1 = max(0, min(xs) - 3), min(width, max(xs) + 4)
y0, y1 = min(ys), max(ys) + 1
raw = bytearray()
for y in range(y0, y1):
    raw.append(0)
    for x in range(x0, x1):
        raw.extend(rgb(x, y))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
with open(sys.argv[2], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n")
    f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", x1 - x0, y1 - y0, 8, 2, 0, 0, 0)))
    f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
    f.write(chunk(b"IEND", b""))
print("wrote", sys.argv[2], x1 - x0, "x", y1 - y0)
PY
