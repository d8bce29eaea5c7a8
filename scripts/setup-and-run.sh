#!/usr/bin/env bash
# Fresh Debian 12 machine to a running editor: installs what is missing, builds the
# Release tree in build/ and opens the bundled sample archive.
#   bash scripts/setup-and-run.sh    (as root, or with sudo)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

bash scripts/install-deps.sh

# Under sudo the build and the editor run as the user who called sudo, when the work
# tree is theirs: the build tree, and the sample archive the editor writes to, stay theirs.
as_user=()
if [[ $(id -u) -eq 0 && -n ${SUDO_USER:-} && ${SUDO_USER} != root && $(stat -c %U "$repo") == "$SUDO_USER" ]]; then
    as_user=(sudo -u "$SUDO_USER" --preserve-env=DISPLAY,XAUTHORITY,WAYLAND_DISPLAY,XDG_RUNTIME_DIR)
fi

"${as_user[@]}" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
"${as_user[@]}" cmake --build build -j"$(nproc)" --target dat-editor dat-tool sample_archive

editor="$repo/build/app/dat-editor"
archive="$repo/build/samples/ART.DAT"

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
    echo "Starting the editor on $archive"
    exec "${as_user[@]}" "$editor" "$archive"
fi

# No display (a server, a container): show that the editor starts, on a virtual screen.
echo "No display found: starting the editor on $archive under Xvfb for 5 seconds."
echo "Run this script from a desktop session to use the editor."
status=0
"${as_user[@]}" xvfb-run -a timeout 5 "$editor" "$archive" || status=$?
if [[ $status -eq 124 ]]; then
    echo "The editor started and ran until it was stopped."
    exit 0
fi
echo "The editor ended with status $status." >&2
exit "$status"
