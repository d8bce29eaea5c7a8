#!/usr/bin/env bash
# clang-tidy over the project's own sources (src/, cli/, app/) with the checks .clang-tidy
# names; any warning fails. Needs a configured tree with compile_commands.json.
#   bash scripts/check-tidy.sh [BUILD]     (default: build)
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tree="${1:-build}"
cd "$repo"
command -v run-clang-tidy >/dev/null || { echo "check-tidy: run-clang-tidy is missing (package clang-tidy)" >&2; exit 1; }
[[ -f $tree/compile_commands.json ]] || { echo "check-tidy: $tree/compile_commands.json is missing; configure $tree first" >&2; exit 1; }
log="$tree/clang-tidy.log"
# The compile commands are g++'s; clang does not know some of its warning options.
run-clang-tidy -p "$tree" -j "${DAT_JOBS:-$(nproc)}" -quiet \
    -extra-arg=-Wno-unknown-warning-option \
    "^$repo/(src|cli|app)/" >"$log" 2>&1 || true
# run-clang-tidy colours its output whatever it is written to.
sed -i 's/\x1b\[[0-9;]*m//g' "$log"
warnings=$(grep -E "^$repo/(src|cli|app)/[^ ]+:[0-9]+:[0-9]+: (warning|error):" "$log" | sort -u || true)
if [[ -n $warnings ]]; then
    echo "$warnings"
    echo "check-tidy: $(wc -l <<<"$warnings") finding(s); the whole output is in $log" >&2
    exit 1
fi
echo "check-tidy: no findings in src/, cli/ and app/"
