#!/usr/bin/env bash
# The five steps of the pipeline as whole processes on a real pair, beside
# the outside operations closest to them, in the same run:
#   etape2  ~ ImageMagick: one `convert` of both images, -colorspace Gray -equalize
#   etape3  ~ a Python OpenCV process: both images smoothed (5x5 Gaussian), their
#             Laplacian taken, the four results written (opencv_contours.py)
#   etape4  ~ OpenCV StereoSGBM.compute (256 disparities, block 5) warm: the best
#             of three compute calls in one process (opencv_sgbm.py), not a process
#   all     ~ a Python OpenCV process that reads the pair, computes StereoBM (128
#             disparities, block 15) and writes the disparity as a PNG (opencv_bm.py)
# Each round runs every command once, in turn; the figures are the medians over
# the rounds (a `sync` before each command leaves no earlier writes to it).
# Also printed: each step's share of the sum of the medians, its median
# processor time (user + system), and the ratios.
# Usage: bench/pipeline.sh [RUNS] [DIR holding image_g.bmp and image_d.bmp]
# (default 7 rounds; the pair in $ALOE, else ../shared/data/aloe or
# ../../shared/data/aloe relative to the project, else /work/shared/data/aloe).
# Builds build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
racine=$(pwd)
tours=${1:-7}
. bench/pipeline_lib.sh
trouver_paire "${2:-}"
paire=$(realpath "$paire")

# The outside tools, only for this benchmark.
opencv_python
if ! command -v convert >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends imagemagick >/dev/null
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target etape1 etape2 etape3 etape4 etape5 >/dev/null
bin=$racine/build/release/bin

atelier=$(mktemp -d)
trap 'rm -rf "$atelier"' EXIT
mkdir -p "$atelier"/{images_originales,donnees_images,tableaux,images_traitees,dehors}
cp "$paire/image_g.bmp" "$paire/image_d.bmp" "$atelier/images_originales/"
cd "$atelier"
# One run of the whole pipeline leaves every step's inputs in place; each
# step timed later rewrites the same outputs.
for etape in etape1 etape2 etape3 etape4 etape5; do "$bin/$etape" </dev/null >/dev/null; done
largeur=$(sed -n 3p donnees_images/description.txt)
hauteur=$(sed -n 4p donnees_images/description.txt)

g=images_originales/image_g.bmp
d=images_originales/image_d.bmp
declare -A commandes=(
  [etape1]="$bin/etape1"
  [etape2]="$bin/etape2"
  [etape3]="$bin/etape3"
  [etape4]="$bin/etape4"
  [etape5]="$bin/etape5"
  [convert]="convert $g $d -colorspace Gray -equalize dehors/egalisee_%d.bmp"
  [contours]="/usr/bin/python3 $racine/bench/opencv_contours.py $g $d dehors/opencv"
  [bm]="/usr/bin/python3 $racine/bench/opencv_bm.py $g $d dehors/bm.png"
)
ordre=(etape1 etape2 etape3 etape4 etape5 convert contours bm)
mesures=$atelier/mesures  # lines "name wall processor"
: > "$mesures"
TIMEFORMAT='%3R %3U %3S'
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for tour in $(seq "$tours"); do
  for nom in "${ordre[@]}"; do
    sync
    # shellcheck disable=SC2086
    temps=$({ time ${commandes[$nom]} </dev/null >/dev/null 2>"$atelier/erreurs"; } 2>&1) ||
      { echo "$nom failed:"; cat "$atelier/erreurs"; exit 1; }
    read -r mur u s <<<"$temps"
    echo "$nom $mur $(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.3f", u + s }')" >> "$mesures"
  done
  sync
  sgbm=$(/usr/bin/python3 "$racine/bench/opencv_sgbm.py" "$g" "$d" 3)
  echo "sgbm $(echo "$sgbm" | sed -n 's/.*: \([0-9.]*\) s.*/\1/p') 0" >> "$mesures"
  echo "round $tour: $(awk -v t="$tour" -v n="${#ordre[@]}" 'NR > (t - 1) * (n + 1) { printf "%s %s  ", $1, $2 }' "$mesures")"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "last OpenCV line: $sgbm"

mediane() {  # median of column $2 for name $1
  awk -v n="$1" -v c="$2" '$1 == n { print $c }' "$mesures" | sort -n |
    awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
calcul() { awk "BEGIN { printf \"%.2f\", $1 }"; }

declare -A m p
for nom in "${ordre[@]}" sgbm; do
  m[$nom]=$(mediane "$nom" 2)
  p[$nom]=$(mediane "$nom" 3)
done
somme=$(awk -v a="${m[etape1]}" -v b="${m[etape2]}" -v c="${m[etape3]}" -v d="${m[etape4]}" -v e="${m[etape5]}" \
  'BEGIN { printf "%.3f", a + b + c + d + e }')

echo
printf 'Pair %sx%s, medians of %d rounds (wall seconds of whole processes):\n' "$largeur" "$hauteur" "$tours"
printf '  %-8s %7s %7s %10s\n' step wall share processor
for etape in etape1 etape2 etape3 etape4 etape5; do
  printf '  %-8s %7.3f %6.1f%% %10.3f\n' "$etape" "${m[$etape]}" "$(calcul "100 * ${m[$etape]} / $somme")" "${p[$etape]}"
done
printf '  %-8s %7.3f\n' sum "$somme"
echo
echo "Outside operations, same rounds:"
printf '  convert, both images, Gray + equalize (one process)      %.3f s\n' "${m[convert]}"
printf '  OpenCV smoothing + Laplacian of both (Python process)     %.3f s\n' "${m[contours]}"
printf '  OpenCV StereoSGBM.compute warm, best of 3 in one process %.3f s\n' "${m[sgbm]}"
printf '  OpenCV StereoBM, read + compute + PNG (Python process)    %.3f s\n' "${m[bm]}"
echo
echo "Ratios:"
printf '  etape2 / convert            %s  (goal <= 1)\n' "$(calcul "${m[etape2]} / ${m[convert]}")"
printf '  etape3 / OpenCV contours    %s  (goal <= 1)\n' "$(calcul "${m[etape3]} / ${m[contours]}")"
printf '  etape4 / StereoSGBM warm    %s  (goal <= 0.25)\n' "$(calcul "${m[etape4]} / ${m[sgbm]}")"
printf '  five steps / StereoBM       %s  (goal <= 1)\n' "$(calcul "$somme / ${m[bm]}")"
