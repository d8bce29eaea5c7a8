#!/bin/sh
# Takes a screenshot of the main window: runs dat-editor from BUILD_DIR (built already)
# under a virtual X display on the sample archive and writes docs/main-window.png.
# Usage: scripts/screenshot.sh BUILD_DIR [OUTPUT.png]
# (SCREENSHOT_SCREEN sets the virtual screen, 1024x768x24 by default; QT_SCALE_FACTOR
# passes through to the editor.)
set -eu

build_dir=${1:?usage: scripts/screenshot.sh BUILD_DIR [OUTPUT.png]}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
output=${2:-$source_dir/docs/main-window.png}
editor=$build_dir/app/dat-editor
[ -x "$editor" ] || { echo "screenshot.sh: $editor not built" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "screenshot.sh: xvfb-run is missing" >&2; exit 1; }
command -v import >/dev/null || { echo "screenshot.sh: ImageMagick's import is missing" >&2; exit 1; }

# The editor opens archives in place: give it a copy in a scratch folder.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
archive=
if [ -f "$build_dir/samples/ART.DAT" ]; then
    cp "$build_dir/samples/ART.DAT" "$work/ART.DAT"
    archive=$work/ART.DAT
fi

cat >"$work/shoot.sh" <<'INNER'
#!/bin/sh
set -eu
editor=$1 raw=$2 archive=${3:-}
QT_QPA_PLATFORM=xcb "$editor" $archive &
pid=$!
sleep 3
import -window root "$raw"
# The window's place on the screen, for the crop.
# The title names the open archive before the program.
title="Veskard dat file editor 4.1 by Tesmorin"
[ -n "$archive" ] && title="$(basename "$archive") - $title"
xwininfo -name "$title" 2>/dev/null |
    awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF}
         END{if (w) printf "%dx%d+%d+%d\n", w, h, x, y}' >"$raw.geometry" || true
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
INNER
chmod +x "$work/shoot.sh"
xvfb-run -a -s "-screen 0 ${SCREENSHOT_SCREEN:-1024x768x24}" "$work/shoot.sh" "$editor" "$work/screen.png" "$archive"

geometry=$(cat "$work/screen.png.geometry" 2>/dev/null || true)
if [ -n "$geometry" ]; then
    convert "$work/screen.png" -crop "$geometry" +repage "$output"
else
    convert "$work/screen.png" -trim +repage "$output"
fi
echo "screenshot.sh: wrote $output"
