#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests and the screenshot need.
# Does nothing (and asks for nothing) when every package is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build      # compiler, build system
    qt6-base-dev                           # Qt 6 Widgets, Gui and Test
    qt6-image-formats-plugins              # pictures in: TGA, TIFF, WebP and more
    libgtest-dev libgmock-dev              # unit tests
    libbenchmark-dev                       # benchmarks
    clang libclang-rt-14-dev               # libFuzzer targets and their sanitizer runtimes
    clang-format clang-tidy                # the layout check of every C++ file, the lint of the sources
    xvfb xauth x11-utils imagemagick       # the screenshot script (xvfb-run, xwininfo, import)
    python3-pil                            # the benchmark comparison scripts
    desktop-file-utils appstream man-db    # checking a staged install: desktop entry, metainfo, man pages
    shared-mime-info                       # ... and the MIME type
    dpkg-dev lintian                       # the Debian package: dpkg-shlibdeps for its dependencies, its check
    g++-mingw-w64-x86-64 wine wine64       # dat-tool and the core's tests for Windows, run under Wine
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "install-deps: every package is installed"
    exit 0
fi

# Root installs directly; anyone else goes through sudo.
as_root=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
        echo "install-deps: missing ${missing[*]}; run this as root or install sudo" >&2
        exit 1
    fi
    as_root=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
