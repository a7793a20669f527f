#!/usr/bin/env bash
# Benchmark of etape4 on the Aloe pair: runs steps 1 to 3 once in a temporary
# workspace, then times the whole etape4 process and OpenCV's
# StereoSGBM.compute (numDisparities 256, blockSize 5, timed inside Python) in
# the same run, alternating them, best of RUNS each. Then the matching per
# kernel path against the literal form on a sample of rows, with the work
# counts of the search (share of candidates left out by its lower bound of
# the cost), on Aloe and on the generated scene of tools/scene.
# Usage: bench/etape4.sh [RUNS] [DIR holding image_g.bmp and image_d.bmp]
# (default 5 runs and the Aloe pair in ../shared/data/aloe or
# ../../shared/data/aloe relative to the project). Builds build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
racine=$(pwd)
essais=${1:-5}
. bench/pipeline_lib.sh
trouver_paire "${2:-}"
opencv_python
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target etape1 etape2 etape3 etape4 etape4_noyaux_bench scene >/dev/null
bin=$racine/build/release/bin

atelier=$(mktemp -d)
trap 'rm -rf "$atelier"' EXIT
nouvel_atelier() {
  mkdir -p "$1"/{images_originales,donnees_images,tableaux,images_traitees}
}
nouvel_atelier "$atelier/aloe"
cp "$paire/image_g.bmp" "$paire/image_d.bmp" "$atelier/aloe/images_originales/"
cd "$atelier/aloe"
for programme in etape1 etape2 etape3; do "$bin/$programme" </dev/null >/dev/null; done
largeur=$(sed -n 3p donnees_images/description.txt)
hauteur=$(sed -n 4p donnees_images/description.txt)

# Wall and processor seconds of one etape4 process.
TIMEFORMAT='%R %U %S'
mesurer_etape4() {
  { time "$bin/etape4" </dev/null >/dev/null; } 2>&1 | awk '{ printf "%s %.3f\n", $1, $2 + $3 }'
}
cd "$atelier/aloe"
meilleur=""
meilleur_cpu=""
meilleur_sgbm=""
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for essai in $(seq "$essais"); do
  read -r mur cpu < <(mesurer_etape4)
  sgbm=$(/usr/bin/python3 "$racine/bench/opencv_sgbm.py" images_originales/image_g.bmp images_originales/image_d.bmp 1)
  secondes=$(echo "$sgbm" | sed -n 's/.*: \([0-9.]*\) s.*/\1/p')
  printf 'run %d: etape4 %s s wall (%s s processor), StereoSGBM.compute %s s\n' "$essai" "$mur" "$cpu" "$secondes"
  if [ -z "$meilleur" ] || [ "$(echo "$mur < $meilleur" | bc -l)" = 1 ]; then meilleur=$mur; meilleur_cpu=$cpu; fi
  if [ -z "$meilleur_sgbm" ] || [ "$(echo "$secondes < $meilleur_sgbm" | bc -l)" = 1 ]; then meilleur_sgbm=$secondes; fi
done
echo "last OpenCV line: $sgbm"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf 'Aloe %sx%s, best of %d:\n' "$largeur" "$hauteur" "$essais"
printf '  etape4 whole process     %.3f s wall (%.3f s processor)\n' "$meilleur" "$meilleur_cpu"
printf '  StereoSGBM.compute       %.3f s\n' "$meilleur_sgbm"
printf '  ratio etape4 / StereoSGBM: %.2f\n' "$(echo "$meilleur / $meilleur_sgbm" | bc -l)"
echo

echo "=== kernels and work counts on Aloe"
"$bin/etape4_noyaux_bench" 100 || true

echo
echo "=== kernels and work counts on the generated scene"
nouvel_atelier "$atelier/scene"
cd "$atelier/scene"
"$bin/scene" images_originales/image_g.bmp images_originales/image_d.bmp >/dev/null
for programme in etape1 etape2 etape3; do "$bin/$programme" </dev/null >/dev/null; done
"$bin/etape4_noyaux_bench" 1
