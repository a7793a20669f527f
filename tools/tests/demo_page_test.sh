#!/usr/bin/env bash
# Runs the whole pipeline on a generated scene as ./run.sh does, writes the
# results page and checks what it shows: every picture the steps drew, the
# plane found beside the one the scene was made with, the share of pixels
# matched, the page's own disparity picture and the query's answer.
# usage: demo_page_test.sh BIN_DIR
set -euo pipefail
bin=$1
ws=$(mktemp -d)
trap 'rm -rf "$ws"' EXIT
cd "$ws"
mkdir -p images_originales donnees_images tableaux images_traitees console
"$bin/scene" images_originales/image_g.bmp images_originales/image_d.bmp >console/scene.txt
for p in etape1 etape2 etape3 etape4 etape5; do "$bin/$p" </dev/null >"console/$p.txt"; done
printf '159\n40\n' | "$bin/disparite" >console/disparite.txt
before=$(find . -path ./console -prune -o -type f -print | sort | xargs sha256sum)
page=$("$bin/page_resultats" "$ws" "x = 159, y = 40")
[ "$page" = "$ws/index.html" ] || { echo "page named $page"; exit 1; }

fail=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  "$@" || { echo "FAILED: $what"; fail=1; }
}
unescaped() { python3 -c 'import html, sys; sys.exit(sys.argv[1] not in html.unescape(open("index.html").read()))' "$1"; }
pictures=$(ls images_traitees | grep -c '\.bmp$')
check "17 pictures drawn (found $pictures)" test "$pictures" -eq 17
for f in images_traitees/*.bmp; do
  check "page shows $f" grep -q "src=\"$f\"" index.html
done
check "no picture listed as not written" bash -c '! grep -q "not written" index.html'
equation=$(grep -o 'h(.*' console/etape5.txt | head -n 1)
check "page shows the equation '$equation'" unescaped "$equation"
check "page shows the generated floor" grep -q '<td>the generated floor</td><td>0.5</td><td>59.5</td>' index.html
check "page shows the share of pixels matched" grep -qE 'Matched pixels: <b>[0-9,]+</b> of 40,700 \([0-9.]+ %\)' index.html
check "page shows the query's answer" grep -q 'disparite du pixel = [0-9-]*' index.html
check "page explains the equation's axes" grep -q 'x is the row counted from the bottom of the picture' index.html
check "page has its disparity picture" test -s page/disparite.bmp
after=$(find . -path ./console -prune -o -path ./page -prune -o -name index.html -prune -o -type f -print | sort |
        xargs sha256sum)
check "no file of the steps changed" test "$before" = "$after"
[ $fail -eq 0 ] && echo "demo page: 17 pictures, both planes, matched share, query answer shown"
exit $fail
