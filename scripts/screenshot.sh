#!/bin/sh
# Takes a screenshot of the main window: runs dat-window-shot from BUILD_DIR (built already;
# the editor's window as dat-editor links it) under a virtual X display on the sample
# archive and writes docs/main-window.png.
# Usage: scripts/screenshot.sh BUILD_DIR [OUTPUT.png]
# SCREENSHOT_LAYOUT: workspace (default) or classic; SCREENSHOT_PALETTE: light (default) or
# dark, a dark desktop palette; SCREENSHOT_SCREEN sets the virtual screen, 1280x900x24 by
# default; QT_SCALE_FACTOR passes through to the window.
set -eu

build_dir=${1:?usage: scripts/screenshot.sh BUILD_DIR [OUTPUT.png]}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
output=${2:-$source_dir/docs/main-window.png}
shooter=$build_dir/app/dat-window-shot
[ -x "$shooter" ] || { echo "screenshot.sh: $shooter not built" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "screenshot.sh: xvfb-run is missing" >&2; exit 1; }

# The editor opens archives in place: give it a copy in a scratch folder.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
archive=
if [ -f "$build_dir/samples/ART.DAT" ]; then
    cp "$build_dir/samples/ART.DAT" "$work/ART.DAT"
    archive=$work/ART.DAT
fi

QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 ${SCREENSHOT_SCREEN:-1280x900x24}" \
    "$shooter" "$output" "${SCREENSHOT_LAYOUT:-workspace}" "${SCREENSHOT_PALETTE:-light}" $archive
echo "screenshot.sh: wrote $output"
