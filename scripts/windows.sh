#!/usr/bin/env bash
# The Windows programs: cross-built with MinGW-w64 into build/windows/ (programs
# in build/windows/bin/), tested under Wine, and packed into
# build/windows/vantrel-windows-x64.zip.
#   scripts/windows.sh             build, test, pack
#   scripts/windows.sh --no-tests  build and pack only
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
run_tests=1
[ "${1:-}" = "--no-tests" ] && run_tests=0

# What the build and the Wine runs need, installed when missing.
scripts/deps.sh windows

build=$root/build/windows
mkdir -p "$build"
start=$(date +%s)
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
programs=(vantrel accueil etape1 etape2 etape3 etape4 etape5 disparite stereo)
if [ $run_tests -eq 1 ]; then
  cmake --build "$build"
else
  targets=()
  for p in "${programs[@]}"; do
    grep -q "^build bin/$p.exe:" "$build/build.ninja" && targets+=("$p")
  done
  cmake --build "$build" --target "${targets[@]}"
fi
echo "Windows build: $(( $(date +%s) - start )) s"

# Wine in a prefix of its own, made once; no display is needed by the console
# programs, and no dialog may wait for an answer.
export WINEPREFIX=$build/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  env -u DISPLAY "$wine" wineboot -i < /dev/null > "$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log"; exit 1; }
  "$wineserver" -w
fi

if [ $run_tests -eq 1 ]; then
  start=$(date +%s)
  # The platform-independent suites, cross-built, one Wine process per suite.
  env -u DISPLAY ctest --test-dir "$build" --output-on-failure -j2 --timeout 600 < /dev/null
  echo "Windows tests under Wine: $(( $(date +%s) - start )) s"

  # The pipeline against the Linux build's, on the same generated scene.
  reference=$build/linux
  cmake -S . -B "$reference" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWITH_QT=OFF > "$reference.configure.log" 2>&1 ||
    { cat "$reference.configure.log"; exit 1; }
  cmake --build "$reference" --target scene accueil etape1 etape2 etape3 etape4 etape5 disparite
  env -u DISPLAY WINE="$wine" scripts/wine_pipeline_proof.sh "$reference/bin" "$build/bin" < /dev/null
fi

# The package: the nine programs, the help page and a README for Windows users.
package=$build/package/vantrel-windows-x64
rm -rf "$build/package" "$build/vantrel-windows-x64.zip"
mkdir -p "$package"
for p in "${programs[@]}"; do
  if [ -f "$build/bin/$p.exe" ]; then
    cp "$build/bin/$p.exe" "$package/"
  else
    echo "warning: $p.exe was not built; the package lacks it" >&2
  fi
done
cp "$build/help/vantrel-help.html" "$package/help.html"
sed 's/$/\r/' docs/README-windows.txt > "$package/README.txt"
# The shipped programs without their symbols; build/windows/bin keeps them.
x86_64-w64-mingw32-strip --strip-all "$package"/*.exe
# Statically linked: no DLL but the system's own.
for exe in "$package"/*.exe; do
  if x86_64-w64-mingw32-objdump -p "$exe" | grep -i 'DLL Name' | grep -viqE \
       'kernel32|user32|gdi32|comdlg32|comctl32|shell32|advapi32|winspool|msvcrt|ole32|oleaut32|uuid|ws2_32|shlwapi|imm32|version|winmm|uxtheme|dwmapi|ucrtbase|api-ms-win'; then
    echo "error: $exe needs a DLL that Windows does not have:" >&2
    x86_64-w64-mingw32-objdump -p "$exe" | grep 'DLL Name' >&2
    exit 1
  fi
done
(cd "$build/package" && python3 -m zipfile -c ../vantrel-windows-x64.zip vantrel-windows-x64)
echo "Packed $build/vantrel-windows-x64.zip:"
python3 -m zipfile -l "$build/vantrel-windows-x64.zip"
"$wineserver" -k 2>/dev/null || true
