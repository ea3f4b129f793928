#!/usr/bin/env bash
# Renders the main window, each page, the import dialog and a written class module to PNG under a virtual X display with the Japanese font:
#   tools/screenshot.sh [build directory] [output directory]
# Defaults: build/default and docs/screenshots. Needs xvfb and xauth besides the build packages.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
output=${2:-$root/docs/screenshots}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target tolvane_screenshot tolvane_screenshot_import tolvane_screenshot_classmodule
mkdir -p "$output"
# 96 dpi: one twip in fifteen is one pixel, as the layout is measured.
# Room for the window at a scale factor of 2 (QT_SCALE_FACTOR).
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 2400x1800x24 -dpi 96" \
    "$build/tools/tolvane_screenshot" "$output"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
    "$build/tools/tolvane_screenshot_import" "$output"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1400x800x24 -dpi 96" \
    "$build/tools/tolvane_screenshot_classmodule" "$output"
