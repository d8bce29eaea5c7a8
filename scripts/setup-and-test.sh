#!/usr/bin/env bash
# Fresh Debian 12 machine to a full test run:
#   1. installs what is missing, checks the layout of every C++ file (clang-format) and the
#      layer rule of the includes (scripts/check-layers.sh),
#   2. builds build/ (Release, warnings as errors, benchmarks included), runs every test,
#      clang-tidy (scripts/check-tidy.sh), checks a staged install (scripts/check-install.sh) and
#      the Debian package, installed into this machine and removed again (scripts/check-package.sh),
#   3. builds build-portable/ (the host layer from POSIX calls only) and runs every test,
#   4. builds build-asan/ (AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test again,
#   5. replays the fuzzers' corpora under the sanitizers.
# Every stage runs even when an earlier one failed (unless it needs that one's build);
# the script exits non-zero when anything failed and ends with a timing summary.
#   bash scripts/setup-and-test.sh   (as root, or with sudo)
set -uo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"
jobs="${DAT_JOBS:-$(nproc)}" # every core unless DAT_JOBS says otherwise

# Tests draw on Qt's offscreen platform; test discovery at build time runs the programs too.
export QT_QPA_PLATFORM=offscreen

stage_names=()
stage_results=()
stage_seconds=()
failed=0

# stage NAME COMMAND...: runs one stage, records its result and time.
stage() {
    local name="$1"
    shift
    echo
    echo "==== $name"
    local start=$SECONDS status=0
    "$@" || status=$?
    stage_names+=("$name")
    stage_seconds+=($((SECONDS - start)))
    if [[ $status -eq 0 ]]; then
        stage_results+=("ok")
    else
        stage_results+=("FAILED ($status)")
        failed=1
    fi
    return "$status"
}

# run_tests TREE [ctest options]: every test of one tree; the counts are kept for the summary.
tests_passed=0
tests_failed=0
run_tests() {
    local tree="$1" status=0
    shift
    ctest --test-dir "$tree" --output-on-failure -j"$jobs" "$@" 2>&1 | tee "$tree/ctest-output.log" || status=$?
    local counts
    counts=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$tree/ctest-output.log" | tail -n 1 || true)
    if [[ -n $counts ]]; then
        local failed_here total_here
        read -r failed_here _ _ _ _ total_here <<<"$counts"
        tests_failed=$((tests_failed + failed_here))
        tests_passed=$((tests_passed + total_here - failed_here))
    fi
    return "$status"
}

skip() {
    stage_names+=("$1")
    stage_seconds+=(0)
    stage_results+=("skipped: $2")
}

stage "install packages" bash scripts/install-deps.sh || { skip "everything else" "packages missing"; }

if [[ ${stage_results[0]} == ok ]]; then
    # Every C++ file as .clang-format lays it out, and no include that runs up the layers.
    stage "check format" bash scripts/check-format.sh
    stage "check layers" bash scripts/check-layers.sh

    # Release tree, warnings as errors.
    if stage "configure build" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DDAT_WERROR=ON &&
        stage "build build" cmake --build build -j"$jobs"; then
        stage "test build" run_tests build --timeout 600
        # clang-tidy with the checks of .clang-tidy over src/, cli/ and app/.
        stage "check tidy" env DAT_JOBS="$jobs" bash scripts/check-tidy.sh build
        # What `cmake --install` delivers, in a temporary prefix.
        stage "check staged install" bash scripts/check-install.sh build
        # The .deb of that tree: lintian, apt-get install, both programs, purge.
        stage "check package" bash scripts/check-package.sh build
    else
        skip "test build" "no build"
        skip "check staged install" "no build"
        skip "check package" "no build"
    fi

    # The host layer from POSIX calls only, as it builds where the Linux extensions are missing,
    # with every test of the core and of dat-tool (the editor meets the host layer only through
    # the document, whose writes those tests cover).
    if stage "configure build-portable" cmake -S . -B build-portable -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DDAT_WERROR=ON -DDAT_PORTABLE_HOST=ON -DDAT_BUILD_BENCH=OFF -DDAT_BUILD_EDITOR=OFF &&
        stage "build build-portable" cmake --build build-portable -j"$jobs"; then
        stage "test build-portable" run_tests build-portable --timeout 600
    else
        skip "test build-portable" "no build"
    fi

    # The core and dat-tool for Windows, their tests run under Wine; dat-tool.exe is
    # compared with the Linux build's.
    if stage "build windows" env DAT_JOBS="$jobs" bash scripts/build-windows.sh build-windows; then
        stage "test windows" env DAT_JOBS="$jobs" timeout 600 bash scripts/test-windows.sh build-windows build
    else
        skip "test windows" "no build"
    fi

    # Sanitizer tree. Leaks are reported everywhere; the suppressions file silences only
    # allocations that Qt, fontconfig and GLib keep for the life of the process.
    export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$repo/scripts/lsan-suppressions.txt:print_suppressions=0"
    if stage "configure build-asan" cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DDAT_WERROR=ON -DDAT_SANITIZE=ON -DDAT_BUILD_BENCH=OFF &&
        stage "build build-asan" cmake --build build-asan -j"$jobs"; then
        stage "test build-asan" run_tests build-asan --timeout 900
    else
        skip "test build-asan" "no build"
    fi

    if [[ -f scripts/replay-fuzz-corpus.sh ]]; then
        stage "replay fuzz corpora" env DAT_JOBS="$jobs" bash scripts/replay-fuzz-corpus.sh
    else
        skip "replay fuzz corpora" "scripts/replay-fuzz-corpus.sh not present"
    fi
fi

echo
echo "==== summary"
total=0
for i in "${!stage_names[@]}"; do
    printf '%-24s %6ss  %s\n' "${stage_names[$i]}" "${stage_seconds[$i]}" "${stage_results[$i]}"
    total=$((total + stage_seconds[i]))
done
printf '%-24s %6ss\n' "total" "$total"
echo
echo "Tests of every tree (build, build-portable without the editor's, build-asan):"
echo "tests: $tests_passed passed, $tests_failed failed"

if [[ $failed -ne 0 ]]; then
    echo "setup-and-test: FAILED"
    exit 1
fi
echo "setup-and-test: everything passed"
