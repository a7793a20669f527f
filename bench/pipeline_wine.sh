#!/usr/bin/env bash
# The five steps of the Windows build under Wine beside the Linux build, step
# by step, on a real pair: each round runs every step of both builds once,
# in turn, in two workspaces; the figures are the medians over the rounds of
# the processor time (user + system) and the wall time of each whole process.
# Wine's server is kept running for the whole measure, so that no run pays
# its start. Before timing, the outputs of the two builds are compared: every
# picture byte for byte, every table after CR LF -> LF.
# Usage: bench/pipeline_wine.sh [RUNS] [DIR holding image_g.bmp and image_d.bmp]
# (default 5 rounds; the pair as for bench/pipeline.sh). Builds build/release
# and build/windows (MinGW-w64, as scripts/windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
racine=$(pwd)
tours=${1:-5}
. bench/pipeline_lib.sh
trouver_paire "${2:-}"
paire=$(realpath "$paire")

scripts/deps.sh windows
etapes=(etape1 etape2 etape3 etape4 etape5)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target "${etapes[@]}" >/dev/null
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE="$racine/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/windows --target "${etapes[@]}" >/dev/null
linux=$racine/build/release/bin
windows=$racine/build/windows/bin

export WINEPREFIX=$racine/build/windows/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  env -u DISPLAY "$wine" wineboot -i </dev/null >/dev/null 2>&1
  "$wineserver" -w
fi
"$wineserver" -p 2>/dev/null || true  # already running: it stays
atelier=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$atelier"' EXIT

for cote in linux windows; do
  mkdir -p "$atelier/$cote"/{images_originales,donnees_images,tableaux,images_traitees}
  cp "$paire/image_g.bmp" "$paire/image_d.bmp" "$atelier/$cote/images_originales/"
done
lancer() {  # lancer SIDE STEP: one whole process in that side's workspace
  if [ "$1" = linux ]; then
    (cd "$atelier/linux" && "$linux/$2" </dev/null >/dev/null 2>&1)
  else
    (cd "$atelier/windows" && env -u DISPLAY "$wine" "$windows/$2.exe" </dev/null >/dev/null 2>&1)
  fi
}
for etape in "${etapes[@]}"; do lancer linux "$etape"; lancer windows "$etape"; done

differences=0
while read -r f; do
  case $f in
    *.bmp) cmp -s "$atelier/linux/$f" "$atelier/windows/$f" || { echo "differs: $f"; differences=$((differences + 1)); } ;;
    *) cmp -s "$atelier/linux/$f" <(sed 's/\r$//' "$atelier/windows/$f") ||
         { echo "differs: $f"; differences=$((differences + 1)); } ;;
  esac
done < <(cd "$atelier/linux" && find donnees_images tableaux images_traitees -type f | sort)
echo "outputs of the two builds: $differences files differ"

mesures=$atelier/mesures  # lines "side step wall processor"
: > "$mesures"
TIMEFORMAT='%3R %3U %3S'
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for tour in $(seq "$tours"); do
  for etape in "${etapes[@]}"; do
    for cote in linux windows; do
      sync
      temps=$({ time lancer "$cote" "$etape"; } 2>&1)
      read -r mur u s <<<"$temps"
      echo "$cote $etape $mur $(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.3f", u + s }')" >> "$mesures"
    done
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

mediane() {  # side, step, column
  awk -v c="$1" -v e="$2" -v k="$3" '$1 == c && $2 == e { print $k }' "$mesures" | sort -n |
    awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
echo
printf 'Medians of %d rounds, seconds (processor = user + system):\n' "$tours"
printf '  %-8s %16s %16s %16s %16s %8s %8s\n' step "linux processor" "windows processor" "linux wall" "windows wall" "ratio" "wall"
for etape in "${etapes[@]}"; do
  lp=$(mediane linux "$etape" 4); wp=$(mediane windows "$etape" 4)
  lm=$(mediane linux "$etape" 3); wm=$(mediane windows "$etape" 3)
  printf '  %-8s %16s %16s %16s %16s %8.2f %8.2f\n' "$etape" "$lp" "$wp" "$lm" "$wm" \
    "$(awk -v a="$wp" -v b="$lp" 'BEGIN { print a / b }')" "$(awk -v a="$wm" -v b="$lm" 'BEGIN { print a / b }')"
done
echo "(ratio: Windows under Wine / Linux, processor time; goal <= 1.5)"
