#!/usr/bin/env bash
# Builds the core, dat-tool.exe and the core's test programs for 64-bit Windows with
# mingw-w64, in build-windows/ (or the folder given). Qt is not built for Windows here:
# dat-tool reads and writes BMP and GIF itself and refuses PNG.
set -euo pipefail
cd "$(dirname "$0")/.."
tree="${1:-build-windows}"
jobs="${DAT_JOBS:-$(nproc)}"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$tree" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DDAT_WERROR=ON "${launcher[@]}"
cmake --build "$tree" -j"$jobs"
echo "build-windows: $tree/cli/dat-tool.exe"
