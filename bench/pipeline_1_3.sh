#!/usr/bin/env bash
# Wall time of etape1, etape2 and etape3 on a real pair, Release build.
# Usage: bench/pipeline_1_3.sh [DIR holding image_g.bmp and image_d.bmp]
# (default: the Aloe pair in ../shared/data/aloe or ../../shared/data/aloe). The images are copied into
# a temporary workspace, never into the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
racine=$(pwd)
. bench/pipeline_lib.sh
trouver_paire "${1:-}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target etape1 etape2 etape3 >/dev/null
bin=$racine/build/release/bin

atelier=$(mktemp -d)
trap 'rm -rf "$atelier"' EXIT
mkdir -p "$atelier"/{images_originales,donnees_images,tableaux,images_traitees}
cp "$paire/image_g.bmp" "$paire/image_d.bmp" "$atelier/images_originales/"
cd "$atelier"
for programme in etape1 etape2 etape3; do
  debut=$(date +%s%N)
  "$bin/$programme" </dev/null >/dev/null
  fin=$(date +%s%N)
  ms=$(( (fin - debut) / 1000000 ))
  printf '%-8s %d.%03d s\n' "$programme" $((ms / 1000)) $((ms % 1000))
done
printf 'image: %s x %s\n' "$(sed -n 3p donnees_images/description.txt)" "$(sed -n 4p donnees_images/description.txt)"
