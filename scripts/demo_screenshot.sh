#!/usr/bin/env bash
# Takes a screenshot of a results page with Debian's headless Chromium:
#   scripts/demo_screenshot.sh [OUT.png [PAGE.html [HEIGHT [WIDTH]]]]
# By default the page ./run.sh writes (build/demo/index.html), into
# docs/pipeline-demo.png, 1340 x 1760 pixels.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/pipeline-demo.png}
page=$(realpath -m "${2:-build/demo/index.html}")
hauteur=${3:-1760}
largeur=${4:-1340}
[ -f "$page" ] || { echo "No $page: run ./run.sh (or stereo) first" >&2; exit 1; }
if ! command -v chromium >/dev/null; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends chromium
fi
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$profile" --hide-scrollbars --window-size="$largeur,$hauteur" \
  --screenshot="$(realpath -m "$out")" "file://$page" 2>/dev/null
echo "$out"
