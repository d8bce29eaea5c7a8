#!/usr/bin/env bash
# Runs the Windows build's test programs under Wine, and checks that dat-tool.exe prints
# and writes what the Linux dat-tool does (when a Linux tree is given).
#   scripts/test-windows.sh [WINDOWS_TREE [LINUX_TREE]]
# Wine gets a prefix of its own in a temporary folder, no display and no debug output;
# each step is bounded in time.
set -euo pipefail
cd "$(dirname "$0")/.."
tree="${1:-build-windows}"
linux_tree="${2:-}"
jobs="${DAT_JOBS:-$(nproc)}"

work=$(mktemp -d)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
unset WAYLAND_DISPLAY
# The server and Wine's own services stay up between the programs, so that each starts
# quickly; started here, with no output of ctest's to hold open.
timeout 180 wineboot --init </dev/null >/dev/null 2>&1 || { echo "test-windows: wineboot failed" >&2; exit 1; }
wineserver -p </dev/null >/dev/null 2>&1 || true
timeout 60 wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true

status=0
ctest --test-dir "$tree" --output-on-failure -j"$jobs" --timeout 300 2>&1 | tee "$tree/ctest-output.log" ||
    status=$?

if [[ -n $linux_tree ]]; then
    tool="$tree/cli/dat-tool.exe"
    sample="$linux_tree/samples/ART.DAT"
    cp "$sample" "$work/ART.DAT"
    cd "$work"
    same() { # same WHAT FILE1 FILE2
        if cmp -s "$2" "$3"; then echo "test-windows: $1 as on Linux"; else echo "test-windows: $1 differs" >&2; status=1; fi
    }
    name=$("$OLDPWD/$linux_tree/cli/dat-tool" list ART.DAT | awk '$2 ~ /RLEi$/ { print $2; exit }')
    linux() { "$OLDPWD/$linux_tree/cli/dat-tool" "$@"; }
    windows() { timeout 60 wine "$OLDPWD/$tool" "$@"; }
    windows info ART.DAT >info-windows.txt && linux info ART.DAT >info-linux.txt
    same "info" info-windows.txt info-linux.txt
    windows export ART.DAT "$name" exported-windows.bmp --indexed && linux export ART.DAT "$name" exported-linux.bmp --indexed
    same "export" exported-windows.bmp exported-linux.bmp
    linux flip ART.DAT "$name" >/dev/null && linux export ART.DAT "$name" flipped.bmp --indexed >/dev/null
    cp "$OLDPWD/$sample" windows.dat && cp "$OLDPWD/$sample" linux.dat
    windows import windows.dat "$name" flipped.bmp && linux import linux.dat "$name" flipped.bmp
    same "import" windows.dat linux.dat
    cd "$OLDPWD"
fi
exit "$status"
