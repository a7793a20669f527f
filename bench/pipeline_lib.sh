# Shared by the pipeline's benchmarks (sourced, not run, from the project's
# root, with $racine set to it).

# Sets $paire to the folder of a real pair (image_g.bmp, image_d.bmp): $1
# when given, else $ALOE, else the Aloe pair in ../shared/data/aloe or
# ../../shared/data/aloe relative to the project, else /work/shared/data/aloe.
# Stops when there is none.
trouver_paire() {
  paire=${1:-${ALOE:-}}
  if [ -z "$paire" ]; then
    for essai in "$racine/../shared/data/aloe" "$racine/../../shared/data/aloe" /work/shared/data/aloe; do
      [ -f "$essai/image_g.bmp" ] && paire=$essai && break
    done
  fi
  [ -n "$paire" ] || { echo "no pair found: give its directory as argument" >&2; exit 1; }
}

# OpenCV for Python (/usr/bin/python3), installed when missing: the
# benchmarks' reference or tool, never the project's.
opencv_python() {
  if ! /usr/bin/python3 -c 'import cv2' 2>/dev/null; then
    if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends python3-opencv >/dev/null
  fi
}
