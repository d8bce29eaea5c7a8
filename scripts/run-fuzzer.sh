#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs one of them for a while.
#   scripts/run-fuzzer.sh TARGET [SECONDS] [extra libFuzzer options...]
# Seeds come from fuzz/corpus/TARGET/ (read only); inputs the run finds go to
# build-fuzz/corpus/TARGET/ and crashes to build-fuzz/artifacts/TARGET/; fuzz/TARGET.dict,
# when present, is handed over as the dictionary.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: run-fuzzer.sh TARGET [SECONDS] [libFuzzer options...]}
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
build=${DAT_FUZZ_BUILD_DIR:-$root/build-fuzz}

if [[ ! -f "$root/fuzz/$target.cpp" ]]; then
    echo "run-fuzzer.sh: no fuzz/$target.cpp" >&2
    exit 2
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DDAT_BUILD_FUZZ=ON -DDAT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "$target" -j "${DAT_JOBS:-8}"

work="$build/corpus/$target"
artifacts="$build/artifacts/$target"
mkdir -p "$work" "$artifacts"
seeds=()
[[ -d "$root/fuzz/corpus/$target" ]] && seeds=("$root/fuzz/corpus/$target")
# A dictionary of the format's tags, when the target has one (fuzz/TARGET.dict).
options=()
[[ -f "$root/fuzz/$target.dict" ]] && options=(-dict="$root/fuzz/$target.dict")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$build/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$artifacts/" "${options[@]}" "$@" "$work" "${seeds[@]}"
