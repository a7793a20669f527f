#!/usr/bin/env bash
# Time of a full repaint of the Qt editor window with 60 data rows.
# Usage: bench/editor_qt_paint.sh [ROUNDS]   (default 300; builds build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target editor_qt_paint_bench >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} build/release/bin/editor_qt_paint_bench "${1:-300}"
