#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of it
# (.clang-format at the top). Prints the files that need `clang-format -i`.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is missing" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
unformatted=()
for file in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        unformatted+=("$file")
    fi
done
if [[ ${#unformatted[@]} -gt 0 ]]; then
    echo "check-format: ${#unformatted[@]} file(s) differ from clang-format's layout:" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    echo "run: clang-format -i ${unformatted[*]}" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files as clang-format lays them out"
