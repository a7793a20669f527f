#!/usr/bin/env bash
# Benchmark of the whole stereo command, as a user runs it, on the Aloe pair
# saved as two JPEG photos (quality 95), against the five steps alone on the
# Aloe BMP pair, in the same run, alternating, best of RUNS each. Prints both
# times and their ratio (goal: at most 2), then the share of each stage of
# the best stereo run, from the times stereo prints on its own lines (the
# rest is starting the processes and what no line times).
# stereo runs with --width 1282, so that the steps see the same 1282 x 1110
# pixels as the reference; a run at the default width is timed as an extra line.
# Usage: bench/stereo.sh [RUNS] [DIR holding image_g.bmp and image_d.bmp]
# (default 5 runs and the Aloe pair in ../shared/data/aloe or
# ../../shared/data/aloe relative to the project). Builds build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
racine=$(pwd)
essais=${1:-5}
. bench/pipeline_lib.sh
trouver_paire "${2:-}"
opencv_python  # writes the two JPEG photos
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target stereo etape1 etape2 etape3 etape4 etape5 >/dev/null
bin=$racine/build/release/bin

travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
cd "$travail"
/usr/bin/python3 - "$paire" <<'EOF'
import sys, cv2
for cote in "gd":
    image = cv2.imread(f"{sys.argv[1]}/image_{cote}.bmp")
    cv2.imwrite(f"aloe_{cote}.jpg", image, [cv2.IMWRITE_JPEG_QUALITY, 95])
EOF

TIMEFORMAT='%R'
# Wall seconds of the five steps in a fresh workspace holding the BMP pair.
cinq_etapes() {
  rm -rf ref
  mkdir -p ref/{images_originales,donnees_images,tableaux,images_traitees}
  cp "$paire/image_g.bmp" "$paire/image_d.bmp" ref/images_originales/
  { time (cd ref && for p in etape1 etape2 etape3 etape4 etape5; do "$bin/$p" </dev/null >/dev/null; done); } 2>&1
}
# Wall seconds of one stereo process; its lines go to the file $2.
stereo() {
  rm -rf st
  { time "$bin/stereo" $1 aloe_g.jpg aloe_d.jpg st >"$2"; } 2>&1
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
meilleur_ref=""
meilleur_st=""
for essai in $(seq "$essais"); do
  ref=$(cinq_etapes)
  st=$(stereo "--width 1282" lignes.txt)
  printf 'run %d: five steps %s s, stereo %s s\n' "$essai" "$ref" "$st"
  if [ -z "$meilleur_ref" ] || awk -v a="$ref" -v b="$meilleur_ref" 'BEGIN { exit !(a < b) }'; then meilleur_ref=$ref; fi
  if [ -z "$meilleur_st" ] || awk -v a="$st" -v b="$meilleur_st" 'BEGIN { exit !(a < b) }'; then
    meilleur_st=$st
    cp lignes.txt meilleur.txt
  fi
done
defaut=$(stereo "" defaut.txt)
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "five steps on the BMP pair (1282 x 1110), best: $meilleur_ref s"
echo "stereo on the two JPEG photos (--width 1282), best: $meilleur_st s"
awk -v s="$meilleur_st" -v r="$meilleur_ref" 'BEGIN { printf "ratio stereo / five steps: %.2f (goal: at most 2)\n", s / r }'
echo "stereo at its default width (one run): $defaut s, working on $(sed -n 's/^Scaled to \(.*\) pixels.*/\1/p' defaut.txt)"
echo
echo "stages of the best stereo run (seconds, share of its $meilleur_st s):"
awk -v total="$meilleur_st" '
  function temps(ligne) { if (match(ligne, /[0-9.]+ s\)?$/)) return substr(ligne, RSTART) + 0; return 0 }
  /^(Left|Right) photo:/ { lire += temps($0) }
  /^Scaled to/ { echelle += temps($0) }
  /^(Rows|Rectification)/ { rectifier += temps($0) }
  /^Workspace:/ { ecrire += temps($0) }
  /^  etape[1-5] / { etape[$1] = temps($0); etapes += temps($0) }
  /^Page written/ { page += temps($0) }
  END {
    ligne("decoding both photos", lire); ligne("scaling", echelle); ligne("matching and rectifying", rectifier)
    ligne("writing the workspace", ecrire)
    for (k = 1; k <= 5; ++k) ligne("  etape" k, etape["etape" k])
    ligne("the five steps together", etapes); ligne("the results page", page)
    ligne("the rest (starting processes, untimed work)", total - lire - echelle - rectifier - ecrire - etapes - page)
  }
  function ligne(nom, s) { printf "  %-45s %6.3f  %5.1f %%\n", nom, s, 100 * s / total }
' meilleur.txt
echo
cat meilleur.txt
