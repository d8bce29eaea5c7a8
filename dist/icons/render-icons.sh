#!/bin/sh
# Renders the PNG sizes of the application icon from dat-editor.svg. The PNGs are
# committed, so the build needs no SVG renderer; run this after changing the SVG.
# Needs rsvg-convert (Debian: librsvg2-bin).
set -eu
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" dat-editor.svg -o "dat-editor-$size.png"
done
