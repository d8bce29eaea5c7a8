#!/usr/bin/env bash
# Builds every fuzz target with clang in build-fuzz and runs each once over its seed
# corpus, fuzz/corpus/<target>/. Exits non-zero when any input crashes a target.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${DAT_FUZZ_BUILD_DIR:-$root/build-fuzz}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DDAT_BUILD_FUZZ=ON -DDAT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzzers -j "${DAT_JOBS:-8}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=0
for source in "$root"/fuzz/*_fuzzer.cpp; do
    target=$(basename "$source" .cpp)
    corpus="$root/fuzz/corpus/$target"
    if [[ ! -d "$corpus" ]] || [[ -z "$(ls -A "$corpus")" ]]; then
        echo "$target: no seed corpus in fuzz/corpus/$target, skipped"
        continue
    fi
    artifacts="$build/artifacts/$target"
    mkdir -p "$artifacts"
    if "$build/fuzz/$target" -runs=0 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/" "$corpus" \
        >"$build/replay-$target.log" 2>&1; then
        echo "$target: $(find "$corpus" -type f | wc -l) inputs replayed, no crash"
    else
        echo "$target: CRASHED (see $build/replay-$target.log and $artifacts/)" >&2
        tail -n 30 "$build/replay-$target.log" >&2
        failed=1
    fi
done
exit "$failed"
