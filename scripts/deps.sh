#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# scripts/deps.sh windows adds those of the Windows build and its Wine tests.
# OpenCV (libopencv-dev) decodes the photos of the stereo program and aligns
# their rows; zlib writes the indexed PNG its tests read.
set -euo pipefail
paquets=(cmake ninja-build g++ libgtest-dev qt6-base-dev fonts-dejavu-core python3 xxd poppler-utils e2fsprogs
         libopencv-dev zlib1g-dev)
if [ "${1:-}" = "windows" ]; then
  paquets+=(g++-mingw-w64-x86-64-posix mingw-w64-tools googletest wine64 xvfb xdotool openbox)
fi
manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
done
if [ ${#manquants[@]} -gt 0 ]; then
  echo "Installing: ${manquants[*]}"
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi
