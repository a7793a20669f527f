#!/usr/bin/env bash
# Takes a screenshot of the results page that ./run.sh writes (build/demo/index.html)
# with Debian's headless Chromium: scripts/demo_screenshot.sh [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/pipeline-demo.png}
page=$(pwd)/build/demo/index.html
[ -f "$page" ] || { echo "No $page: run ./run.sh first" >&2; exit 1; }
if ! command -v chromium >/dev/null; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends chromium
fi
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$profile" --hide-scrollbars --window-size=1340,1760 \
  --screenshot="$(realpath -m "$out")" "file://$page" 2>/dev/null
echo "$out"
