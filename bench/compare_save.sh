#!/usr/bin/env bash
# Saves one image into archives of 64 MB and 512 MB and copies the same files with cp
# (and with cp followed by a flush of the copy) into the same folder, in the same run;
# prints the times, their ratios and the save's peak memory against its goals.
#   bench/compare_save.sh [BUILD_DIR]     (default: build; needs bench/save_bench built)
# The archives go to DAT_BENCH_DIR (default: the temporary folder) and are removed after.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bench="$build/bench/save_bench"
if [[ ! -x "$bench" ]]; then
    echo "compare_save.sh: $bench is not built (cmake --build $build --target save_bench)" >&2
    exit 2
fi

json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json >/dev/null

python3 - "$json" <<'PY'
import json
import sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
times = {}
counters = {}
for run in runs:
    kind, size = run["name"].split("/")[:2]
    times[(kind, int(size))] = run["real_time"]
    if kind == "SaveOneImage":
        counters[int(size)] = run

print(f"{'archive':>8} {'save ms':>9} {'cp ms':>8} {'cp+sync ms':>11} {'save/cp':>8} {'save/(cp+sync)':>15} "
      f"{'peak MB':>8} {'memory goal MB':>15}")
for size in sorted(counters):
    save = times[("SaveOneImage", size)]
    cp = times[("CopyWithCp", size)]
    cp_sync = times[("CopyWithCpAndSync", size)]
    peak = counters[size]["peak_rss_mb"]
    goal = counters[size]["largest_image_chunk_mb"] + 64
    print(f"{size:>5} MB {save:>9.1f} {cp:>8.1f} {cp_sync:>11.1f} {save / cp:>7.2f}x {save / cp_sync:>14.2f}x "
          f"{peak:>8.1f} {goal:>15.1f}")
print("goals: save at most 1.2x cp; peak memory at most the largest chunk + 64 MB")
PY
