#!/usr/bin/env bash
# Makes the Debian package of a built tree (cpack -G DEB), runs lintian on it (an error
# fails, warnings are shown), installs it into this machine with apt-get, checks that the
# MIME database, the desktop entries' cache and the icon cache took it in, runs both
# programs from /usr/bin with no display, then purges it and checks that nothing of it is
# left. It changes this machine while it runs: CI runs it as root on a throwaway one.
#   bash scripts/check-package.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: scripts/check-package.sh BUILD_DIR}
build=$(cd "$build" && pwd) || exit 1
package_name=dat-editor
app_id=org.datpictureeditor.DatEditor
mime_type=application/x-dat-picture-archive

failures=0
fail() {
    echo "check-package: $*" >&2
    failures=$((failures + 1))
}

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "check-package: run this as root or install sudo" >&2; exit 1; }
    as_root=(sudo)
fi
apt_get=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q)

# dpkg's state of the package: empty or "... not-installed" when this machine has none of it.
package_state() { dpkg-query -W -f='${Status}' "$package_name" 2>/dev/null; }
state=$(package_state)
if [[ -n $state && $state != *not-installed ]]; then
    echo "check-package: $package_name is installed already; remove it first, this check would" >&2
    echo "check-package: replace it and then remove it" >&2
    exit 1
fi

out=$(mktemp -d)
chmod 755 "$out" # apt reads the package as its own unprivileged user
installed=0
cleanup() {
    if [[ $installed -eq 1 ]]; then
        "${apt_get[@]}" purge "$package_name" >/dev/null 2>&1
    fi
    rm -rf "$out"
}
trap cleanup EXIT

if ! (cd "$build" && cpack -G DEB -B "$out") >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log" >&2
    echo "check-package: cpack -G DEB failed" >&2
    exit 1
fi
debs=("$out"/"$package_name"_*.deb)
[[ -f ${debs[0]} && ${#debs[@]} -eq 1 ]] || { echo "check-package: cpack made no single .deb" >&2; exit 1; }
deb=${debs[0]}
echo "check-package: made ${deb##*/}"

# Errors fail the check; the warnings that remain are listed for whoever reads the log.
lintian --fail-on error "$deb" 2>/dev/null
[[ $? -eq 0 ]] || fail "lintian reports errors"

# What the package brings: every file of it must be gone again after the purge.
mapfile -t package_files < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|; /[^/]$/p')

if ! "${apt_get[@]}" install "$deb" >"$out/install.log" 2>&1; then
    cat "$out/install.log" >&2
    echo "check-package: apt-get install failed" >&2
    exit 1
fi
installed=1

for file in "${package_files[@]}"; do
    [[ -e $file ]] || fail "$file is in the package but was not installed"
done

# The triggers of the cache owners ran during the install.
[[ -f /usr/share/mime/$mime_type.xml ]] || fail "the MIME database does not know $mime_type"
if [[ -f /usr/share/applications/mimeinfo.cache ]]; then
    grep -q "^$mime_type=.*$app_id.desktop" /usr/share/applications/mimeinfo.cache ||
        fail "the desktop entries' cache does not open $mime_type with the editor"
fi
icon_cache=/usr/share/icons/hicolor/icon-theme.cache
if [[ -f $icon_cache ]]; then
    grep -qa "$app_id" "$icon_cache" || fail "the hicolor icon cache does not hold the icon"
fi

no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
tool_version=$("${no_display[@]}" /usr/bin/dat-tool --version) || fail "the installed dat-tool --version failed"
editor_version=$("${no_display[@]}" /usr/bin/dat-editor --version) || fail "the installed dat-editor --version failed"
package_version=$(dpkg-deb -f "$deb" Version)
[[ $tool_version == "dat-tool $package_version" && $editor_version == "dat-editor $package_version" ]] ||
    fail "package $package_version, but the programs say \"$tool_version\" and \"$editor_version\""
[[ $(man -w dat-tool 2>/dev/null) == /usr/share/man/man1/dat-tool.1.gz ]] || fail "man does not find dat-tool(1)"
# The picture library module is found where the package put it.
if [[ -f $build/samples/ART.DAT ]]; then
    "${no_display[@]}" /usr/bin/dat-tool export "$build/samples/ART.DAT" u000 "$out/u000.png" ||
        fail "the installed dat-tool cannot write a PNG"
fi

if ! "${apt_get[@]}" purge "$package_name" >"$out/purge.log" 2>&1; then
    cat "$out/purge.log" >&2
    fail "apt-get purge failed"
fi
installed=0

state=$(package_state)
[[ -z $state || $state == *not-installed ]] || fail "dpkg says \"$state\" of $package_name after the purge"
compgen -G "/var/lib/dpkg/info/$package_name.*" >/dev/null && fail "dpkg keeps files of $package_name"
for file in "${package_files[@]}"; do
    [[ -e $file ]] && fail "$file is left after the purge"
done
[[ -e /usr/share/mime/$mime_type.xml ]] && fail "the MIME database still knows $mime_type"
if [[ -f $icon_cache ]] && grep -qa "$app_id" "$icon_cache"; then
    fail "the hicolor icon cache still holds the icon"
fi

if [[ $failures -ne 0 ]]; then
    echo "check-package: $failures check(s) failed" >&2
    exit 1
fi
echo "check-package: ${deb##*/} (${#package_files[@]} files) installed, ran and was purged cleanly"
