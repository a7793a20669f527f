#!/usr/bin/env bash
# ./run.sh            builds, then runs the stereo pipeline on a generated sample pair
# ./run.sh vantrel [FILE]   builds, then starts the editor on FILE (a sample file without one)
set -euo pipefail
cd "$(dirname "$0")"
racine=$(pwd)
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release
bin=$racine/build/release/bin

if [ "${1:-}" = "vantrel" ]; then
  shift
  if [ $# -eq 0 ]; then
    mkdir -p build/demo-editor
    echo "VANtrel sample file: bytes 0 to 255, then this text." > build/demo-editor/sample.bin
    python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)))' >> build/demo-editor/sample.bin
    set -- "$racine/build/demo-editor/sample.bin"
  fi
  exec "$bin/vantrel" "$@"
fi

# A fresh workspace with its four directories and a generated pair.
demo=$racine/build/demo
rm -rf "$demo"
mkdir -p "$demo"/{images_originales,donnees_images,tableaux,images_traitees,console}
cd "$demo"
# Each program's console output is kept in console/ for the results page.
"$bin/scene" images_originales/image_g.bmp images_originales/image_d.bmp | tee console/scene.txt

# Key waits read standard input: feed them from /dev/null so nothing blocks.
for programme in accueil etape1 etape2 etape3 etape4 etape5; do
  if [ -x "$bin/$programme" ]; then
    echo "=== $programme"
    "$bin/$programme" </dev/null | tee "console/$programme.txt"
    echo
  fi
done
# A floor pixel of the generated scene: its disparity is close to 59.5 - 0.5 * 40.
if [ -x "$bin/disparite" ] && [ -f tableaux/disparite.txt ]; then
  echo "=== disparite (x = 159, y = 40)"
  printf '159\n40\n' | "$bin/disparite" | tee console/disparite.txt
  echo
fi
echo "Workspace: $demo (tables in tableaux/, pictures in images_traitees/)"
echo "Results page: $("$bin/page_resultats" "$demo" "x = 159, y = 40")"
