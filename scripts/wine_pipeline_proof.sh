#!/usr/bin/env bash
# Runs the seven pipeline programs of the Linux build and of the Windows build
# (under Wine) on the same generated scene, and compares what they leave:
# every picture byte for byte, every table and the console output after
# CR LF -> LF. The Windows tables must have CR LF line ends.
#   scripts/wine_pipeline_proof.sh LINUX_BIN WINDOWS_BIN
# Needs WINEPREFIX set to an initialised prefix; prints "N passed, N failed".
set -euo pipefail
linux_bin=$(realpath "$1")
windows_bin=$(realpath "$2")
wine=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
export WINEDEBUG=${WINEDEBUG:--all}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
  fi
}

# True when the file is not empty and every line of it ends in CR LF.
crlf_only() { [ -s "$1" ] && ! grep -qv $'\r$' "$1"; }

# The same scene for both: the Linux scene generator writes the pair.
for side in linux windows; do
  mkdir -p "$work/$side"/{images_originales,donnees_images,tableaux,images_traitees}
done
(cd "$work/linux" && "$linux_bin/scene" -a 0.8 images_originales/image_g.bmp images_originales/image_d.bmp)
cp "$work/linux/images_originales/"*.bmp "$work/windows/images_originales/"

# Each program with its input: the key waits get one byte, the query a pixel.
programs=(accueil etape1 etape2 etape3 etape4 etape5 disparite)
input_for() {
  case $1 in
    disparite) printf '300\n50\nq' ;;
    *) printf 'q' ;;
  esac
}
for p in "${programs[@]}"; do
  input_for "$p" > "$work/$p.in"
  status=0
  (cd "$work/linux" && "$linux_bin/$p" < "$work/$p.in" > "$work/$p.linux.out" 2>&1) || status=$?
  echo "exit status $status" >> "$work/$p.linux.out"
  status=0
  (cd "$work/windows" && "$wine" "$windows_bin/$p.exe" < "$work/$p.in" > "$work/$p.windows.out" 2>&1) || status=$?
  echo "exit status $status" >> "$work/$p.windows.out"
  check "console output of $p" cmp -s "$work/$p.linux.out" <(sed 's/\r$//' "$work/$p.windows.out")
done

# Every file the programs left, on both sides.
(cd "$work/linux" && find donnees_images tableaux images_traitees -type f | sort) > "$work/linux.files"
(cd "$work/windows" && find donnees_images tableaux images_traitees -type f | sort) > "$work/windows.files"
check "the same files on both sides" cmp -s "$work/linux.files" "$work/windows.files"
count=0
while read -r f; do
  count=$((count + 1))
  case $f in
    *.bmp)
      check "picture $f" cmp -s "$work/linux/$f" "$work/windows/$f" ;;
    *)
      check "table $f" cmp -s "$work/linux/$f" <(sed 's/\r$//' "$work/windows/$f")
      check "CR LF line ends in $f" crlf_only "$work/windows/$f" ;;
  esac
done < "$work/linux.files"
check "the programs left pictures and tables" test "$count" -gt 10
echo "Compared $count files and the console output of ${#programs[@]} programs."
echo "wine pipeline proof: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
