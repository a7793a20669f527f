#!/usr/bin/env bash
# Benchmark of etape4 on the Aloe pair: runs steps 1 to 3 once in a temporary
# workspace, then times etape4 and OpenCV's StereoSGBM (numDisparities 256,
# blockSize 5) in the same run, best of RUNS each, and the matching kernels
# per path against the literal form on a sample of rows.
# Usage: bench/etape4.sh [RUNS]   (needs a release build: cmake --build build/release)
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
bin=$racine/build/release/bin
donnees=${ALOE:-/work/shared/data/aloe}
essais=${1:-3}

atelier=$(mktemp -d)
trap 'rm -rf "$atelier"' EXIT
mkdir -p "$atelier"/{images_originales,donnees_images,tableaux,images_traitees}
cp "$donnees/image_g.bmp" "$donnees/image_d.bmp" "$atelier/images_originales/"
cd "$atelier"
for programme in etape1 etape2 etape3; do "$bin/$programme" </dev/null >/dev/null; done

meilleur=""
for _ in $(seq "$essais"); do
  debut=$(date +%s.%N)
  "$bin/etape4" </dev/null >/dev/null
  fin=$(date +%s.%N)
  duree=$(echo "$fin - $debut" | bc -l)
  if [ -z "$meilleur" ] || [ "$(echo "$duree < $meilleur" | bc -l)" = 1 ]; then meilleur=$duree; fi
done
printf 'etape4 on %s: %.3f s wall (best of %d)\n' "$(sed -n 3p donnees_images/description.txt)x$(sed -n 4p donnees_images/description.txt)" "$meilleur" "$essais"

sgbm=$(/usr/bin/python3 "$racine/bench/opencv_sgbm.py" images_originales/image_g.bmp images_originales/image_d.bmp "$essais")
echo "$sgbm"
secondes=$(echo "$sgbm" | sed -n 's/.*: \([0-9.]*\) s.*/\1/p')
printf 'ratio etape4 / StereoSGBM: %.2f\n' "$(echo "$meilleur / $secondes" | bc -l)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

"$bin/etape4_noyaux_bench" 50
