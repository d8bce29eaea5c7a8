#!/usr/bin/env bash
# The layer rule: a file includes headers of its own layer or of the layers below it,
#   host < archive < image < bitmap < exchange < ui, cli, app
# and no Qt header appears below ui, except in the picture library adapter (src/bitmap/qt),
# which implements the core's port with Qt. cli (dat-tool) has no Qt and no ui either.
# Prints every include that runs up the levels and exits 1 when there is one.
#   bash scripts/check-layers.sh [ROOT]     (default: this checkout)
set -euo pipefail
cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}"

# allowed[FOLDER]: the project folders its files may include from; qt[FOLDER]: whether Qt may be.
declare -A allowed=(
    [src/host]="host"
    [src/archive]="host archive"
    [src/image]="host archive image"
    [src/bitmap]="host archive image bitmap"
    [src/bitmap/qt]="host archive image bitmap"
    [src/exchange]="host archive image bitmap exchange"
    [src/ui]="host archive image bitmap exchange ui"
    [cli]="host archive image bitmap exchange cli"
    [app]="host archive image bitmap exchange ui app"
)
declare -A qt=([src/bitmap/qt]=1 [src/ui]=1 [app]=1)

# The layer folder a file belongs to: the longest key of allowed that holds it.
layer_of() {
    local file="$1" best=""
    for folder in "${!allowed[@]}"; do
        if [[ $file == "$folder"/* && ${#folder} -gt ${#best} ]]; then
            best="$folder"
        fi
    done
    echo "$best"
}

violations=0
checked=0
while IFS= read -r file; do
    layer=$(layer_of "$file")
    [[ -n $layer ]] || continue
    checked=$((checked + 1))
    while IFS=: read -r line text; do
        if [[ $text =~ \#include[[:space:]]*\"([a-z]+)/ ]]; then
            target="${BASH_REMATCH[1]}"
            case " host archive image bitmap exchange ui cli app " in
                *" $target "*) ;;
                *) continue ;; # not a layer folder (a header beside the file, in a sub-folder)
            esac
            if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
                echo "$file:$line: $layer includes from $target, a layer above it or beside it: $text"
                violations=$((violations + 1))
            fi
        elif [[ $text =~ \#include[[:space:]]*\<Q ]] && [[ -z ${qt[$layer]:-} ]]; then
            echo "$file:$line: a Qt header in $layer, which is below the Qt side: $text"
            violations=$((violations + 1))
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files 'src/*.h' 'src/*.cpp' 'cli/*.h' 'cli/*.cpp' 'app/*.h' 'app/*.cpp'
else
    find src cli app \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort
fi)

if [[ $violations -gt 0 ]]; then
    echo "check-layers: $violations include(s) against the layer rule" >&2
    exit 1
fi
echo "check-layers: $checked files keep the layer rule"
