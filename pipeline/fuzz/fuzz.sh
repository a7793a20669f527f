#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UBSan,
# then runs each for SECONDS seconds (default 60), one after the other; further
# arguments go to libFuzzer (e.g. -jobs=1). Not part of the normal build.
# Usage: pipeline/fuzz/fuzz.sh [SECONDS [LIBFUZZER FLAGS...]]
set -euo pipefail
cd "$(dirname "$0")/../.."
duree=${1:-60}
shift $(( $# > 0 ? 1 : 0 ))
cxx=${CXX_FUZZ:-clang++}
sortie=$(pwd)/build/fuzz
mkdir -p "$sortie"
options=(-std=c++20 -g -O1 -Wall -Wextra -ffp-contract=off -fsanitize=fuzzer,address,undefined
         -fno-sanitize-recover=undefined -Ipipeline/common -Ipipeline/etape1)
# The sources of the pipeline_common library on this system (pipeline/common/CMakeLists.txt).
commun=(pipeline/common/espace.cpp pipeline/common/sorties.cpp pipeline/common/remplacement_posix.cpp
        pipeline/common/touche_posix.cpp)
"$cxx" "${options[@]}" pipeline/fuzz/fuzz_entete.cpp pipeline/etape1/controle.cpp "${commun[@]}" -o "$sortie/fuzz_entete"
"$cxx" "${options[@]}" pipeline/fuzz/fuzz_table.cpp "${commun[@]}" -o "$sortie/fuzz_table"
# Seeds: a valid 3x2 pair, and a description with a table that fits it.
mkdir -p "$sortie/corpus_fuzz_entete" "$sortie/corpus_fuzz_table"
python3 - "$sortie" <<'PY'
import struct, sys
def bmp(w, h):
    ligne = 3 * w + w % 4
    image = ligne * h
    entete = b'BM' + struct.pack('<IHHI', 54 + image, 0, 0, 54) + struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, image, 0, 0, 0, 0)
    return entete + bytes((i * 37) % 256 for i in range(image))
g = bmp(3, 2)
open(sys.argv[1] + '/corpus_fuzz_entete/paire_3x2', 'wb').write(bytes([128]) + g + g)
open(sys.argv[1] + '/corpus_fuzz_table/description_3x2', 'wb').write(b'78\n24\n3\n2\n-3\n+4\n')
PY
# Run from the output folder: crash inputs and the logs of -jobs land there.
cd "$sortie"
for cible in fuzz_entete fuzz_table; do
  echo "=== $cible, $duree s"
  "$sortie/$cible" -max_total_time="$duree" -max_len=4096 -rss_limit_mb=2048 "$@" "$sortie/corpus_$cible"
done
