#!/usr/bin/env bash
# Runs the seven pipeline programs of one build on a set of pairs and prints
# the sha256 of everything they leave: every table, picture and description,
# and each program's console output and exit status. Two builds that print
# the same lines give the same bytes on every pair.
#   scripts/pipeline_empreintes.sh BIN [PAIR_DIR]
# BIN holds the programs and `scene`; PAIR_DIR (image_g.bmp, image_d.bmp),
# for example the Aloe pair, is added to the generated pairs: the scene at
# five slopes and small pairs of 2 to 300 columns (every padding, a width
# whose header holds a byte of value 10, identical views, a flat image).
set -euo pipefail
bin=$(realpath "$1")
paire=${2:-}
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT

nouveau() {
  mkdir -p "$travail/$1"/{images_originales,donnees_images,tableaux,images_traitees}
  echo "$travail/$1"
}

# Small pairs: a blocky random texture, the right view the left shifted by
# `decalage` columns with a little noise (deterministic for a seed).
petite_paire() {  # DIR LARGEUR HAUTEUR DECALAGE GRAINE GENRE
  python3 - "$@" <<'EOF'
import random, struct, sys
dossier, largeur, hauteur, decalage, graine, genre = sys.argv[1], *map(int, sys.argv[2:6]), sys.argv[6]
hasard = random.Random(graine)
def couleur(x, y):
    if genre == "plat":
        return (90, 91, 92)
    cellule = (x // 3, y // 3)
    h = random.Random(hash(cellule) ^ graine)
    return tuple(h.randrange(256) for _ in range(3))
def bmp(chemin, pixel):
    pad = largeur % 4
    lignes = b"".join(bytes(c for x in range(largeur) for c in pixel(x, y)) + bytes(pad) for y in range(hauteur))
    taille = 54 + len(lignes)
    entete = b"BM" + struct.pack("<IHHI", taille, 0, 0, 54) + struct.pack("<IiiHHIIiiII", 40, largeur, hauteur, 1, 24, 0, len(lignes), 2835, 2835, 0, 0)
    open(chemin, "wb").write(entete + lignes)
bruit = {} if genre in ("pareil", "plat") else {(x, y): hasard.randrange(-6, 7) for x in range(largeur) for y in range(hauteur)}
def droite(x, y):
    return tuple(max(0, min(255, c + bruit.get((x, y), 0))) for c in couleur(x + decalage, y))
bmp(dossier + "/images_originales/image_g.bmp", couleur)
bmp(dossier + "/images_originales/image_d.bmp", droite if genre != "pareil" else couleur)
EOF
}

# Every program in order, then the fingerprints of the workspace.
derouler() {  # NAME DIR
  local nom=$1 dossier=$2
  local largeur hauteur
  (
    cd "$dossier"
    for p in accueil etape1 etape2 etape3 etape4 etape5 disparite; do
      entree=q
      if [ "$p" = disparite ]; then
        largeur=$(sed -n 3p donnees_images/description.txt 2>/dev/null || echo 1)
        hauteur=$(sed -n 4p donnees_images/description.txt 2>/dev/null || echo 1)
        entree=$(printf '%d\n%d\nq' $((largeur / 2)) $((hauteur / 2)))
      fi
      statut=0
      printf '%s' "$entree" | "$bin/$p" > "console_$p.txt" 2>&1 || statut=$?
      echo "exit status $statut" >> "console_$p.txt"
    done
    find donnees_images tableaux images_traitees console_*.txt -type f | sort | xargs sha256sum
  ) | sed "s|  |  $nom/|"
}

if [ -n "$paire" ]; then
  d=$(nouveau aloe)
  cp "$paire/image_g.bmp" "$paire/image_d.bmp" "$d/images_originales/"
  derouler aloe "$d"
fi
for a in 0.5 0.3 0.8 1.5 1.8; do
  d=$(nouveau "scene_$a")
  "$bin/scene" -a "$a" "$d/images_originales/image_g.bmp" "$d/images_originales/image_d.bmp" >/dev/null
  derouler "scene_$a" "$d"
done
while read -r largeur hauteur decalage graine genre; do
  nom="petite_${largeur}x${hauteur}_${genre}_$graine"
  d=$(nouveau "$nom")
  petite_paire "$d" "$largeur" "$hauteur" "$decalage" "$graine" "$genre"
  derouler "$nom" "$d"
done <<'EOF'
2 3 0 1 texture
3 2 1 2 texture
4 4 1 3 texture
5 3 1 4 texture
7 5 2 5 texture
9 9 2 6 texture
13 11 3 7 texture
22 10 4 8 texture
40 30 5 9 texture
101 60 7 10 texture
266 20 9 11 texture
300 120 12 12 texture
64 40 6 13 pareil
64 40 0 14 plat
EOF
