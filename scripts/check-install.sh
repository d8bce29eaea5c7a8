#!/usr/bin/env bash
# Installs a built tree into a temporary prefix, as `cmake --install` does for a user, and
# checks what arrives: every file in its place, the desktop entry, the MIME type and the
# metainfo valid, the man pages rendering without a warning, both programs answering
# --version from the install with no display at all, and dat-tool writing a PNG through
# the picture library module it loads from the install, as itself and as the thumbnailer.
#   bash scripts/check-install.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: scripts/check-install.sh BUILD_DIR}
app_id=org.datpictureeditor.DatEditor
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

failures=0
fail() {
    echo "check-install: $*" >&2
    failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$stage" >"$stage.log" 2>&1; then
    cat "$stage.log" >&2
    rm -f "$stage.log"
    echo "check-install: cmake --install failed" >&2
    exit 1
fi
rm -f "$stage.log"

expected=(
    bin/dat-editor bin/dat-tool
    "share/applications/$app_id.desktop"
    "share/mime/packages/$app_id.xml"
    "share/thumbnailers/$app_id.thumbnailer"
    "share/icons/hicolor/scalable/apps/$app_id.svg"
    share/man/man1/dat-editor.1 share/man/man1/dat-tool.1
    share/bash-completion/completions/dat-tool
    "share/metainfo/$app_id.metainfo.xml"
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
    [[ -s $stage/$file ]] || fail "$file was not installed"
done
for program in dat-editor dat-tool; do
    [[ -x $stage/bin/$program ]] || fail "bin/$program is not executable"
done

# Validators: each prints nothing on a clean file.
if ! desktop-file-validate "$stage/share/applications/$app_id.desktop"; then
    fail "desktop-file-validate rejects the desktop entry"
fi
mime_messages=$(XDG_DATA_DIRS="$stage/share" update-mime-database "$stage/share/mime" 2>&1) || fail "update-mime-database failed"
[[ -z $mime_messages ]] || fail "the MIME file: $mime_messages"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$stage/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
        fail "appstreamcli rejects the metainfo"
else
    echo "check-install: appstreamcli is missing, the metainfo is not validated"
fi

for page in dat-editor.1 dat-tool.1; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$stage/share/man/man1/$page" 2>&1 >/dev/null)
    status=$?
    [[ $status -eq 0 && -z $warnings ]] || fail "$page does not render cleanly: $warnings"
done

bash -n "$stage/share/bash-completion/completions/dat-tool" || fail "the bash completion does not parse"

# The installed programs, with no display and no platform chosen.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
tool_version=$("${no_display[@]}" "$stage/bin/dat-tool" --version) || fail "dat-tool --version failed"
editor_version=$("${no_display[@]}" "$stage/bin/dat-editor" --version) || fail "dat-editor --version failed"
[[ $editor_version == "dat-editor ${tool_version#dat-tool }" ]] ||
    fail "dat-editor --version says \"$editor_version\", dat-tool --version \"$tool_version\""
"${no_display[@]}" "$stage/bin/dat-editor" --help >/dev/null || fail "dat-editor --help failed"

# dat-tool finds its picture library module where the install put it, not in the build.
module=$(find "$stage" -name dat-picture-library.so -print -quit)
[[ -n $module ]] || fail "the picture library module was not installed"
if [[ -f $build/samples/ART.DAT ]]; then
    "${no_display[@]}" "$stage/bin/dat-tool" export "$build/samples/ART.DAT" u000 "$stage/u000.png" ||
        fail "the installed dat-tool cannot write a PNG"
    [[ $(head -c 4 "$stage/u000.png" 2>/dev/null | od -An -c | tr -d ' ') == "211PNG" ]] ||
        fail "the installed dat-tool wrote no PNG"
    # The thumbnailer's command line as a file manager runs it, %s %i %o filled in.
    exec_line=$(sed -n 's/^Exec=//p' "$stage/share/thumbnailers/$app_id.thumbnailer")
    exec_line=${exec_line/#dat-tool/$stage/bin/dat-tool}
    exec_line=${exec_line/\%s/128}
    exec_line=${exec_line/\%i/$build/samples/ART.DAT}
    exec_line=${exec_line/\%o/$stage/thumbnail.png}
    read -r -a thumbnailer <<<"$exec_line"
    "${no_display[@]}" "${thumbnailer[@]}" || fail "the installed thumbnailer's command failed"
    [[ $(head -c 4 "$stage/thumbnail.png" 2>/dev/null | od -An -c | tr -d ' ') == "211PNG" ]] ||
        fail "the installed thumbnailer wrote no PNG"
fi

if [[ $failures -ne 0 ]]; then
    echo "check-install: $failures check(s) failed" >&2
    exit 1
fi
echo "check-install: ${#expected[@]} files installed and checked"
