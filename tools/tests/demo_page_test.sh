#!/usr/bin/env bash
# Runs the whole pipeline on a generated scene, writes the results page and
# checks that it shows every picture the steps drew, the plane and the query.
# usage: demo_page_test.sh BIN_DIR DEMO_PAGE_SCRIPT
set -euo pipefail
bin=$1
page_script=$2
ws=$(mktemp -d)
trap 'rm -rf "$ws"' EXIT
cd "$ws"
mkdir -p images_originales donnees_images tableaux images_traitees console
"$bin/scene" images_originales/image_g.bmp images_originales/image_d.bmp
for p in etape1 etape2 etape3 etape4 etape5; do "$bin/$p" </dev/null >"console/$p.txt"; done
printf '159\n40\n' | "$bin/disparite" >console/disparite.txt
page=$(python3 "$page_script" "$ws" console/etape5.txt console/disparite.txt "x = 159, y = 40")
[ "$page" = "$ws/index.html" ] || { echo "page named $page"; exit 1; }

fail=0
pictures=$(ls images_traitees | grep -c '\.bmp$')
[ "$pictures" -eq 17 ] || { echo "expected 17 pictures, found $pictures"; fail=1; }
for f in images_traitees/*.bmp; do
  grep -q "src=\"$f\"" index.html || { echo "page misses $f"; fail=1; }
done
grep -q 'not written' index.html && { echo "page lists a picture that was not written"; fail=1; }
equation=$(grep -o 'h(.*' console/etape5.txt | head -n 1)
python3 -c 'import html, sys; sys.exit(sys.argv[1] not in html.unescape(open("index.html").read()))' "$equation" ||
  { echo "page misses the equation '$equation'"; fail=1; }
grep -q 'disparite du pixel = [0-9-]*' index.html || { echo "page misses the query's answer"; fail=1; }
[ $fail -eq 0 ] && echo "demo page: 17 pictures, equation and answer shown"
exit $fail
