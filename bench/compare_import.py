#!/usr/bin/python3
"""Times the bitmap import (read + palette match + row encoding) of import_bench beside
Pillow's quantize(palette=..., dither=NONE) of the very same 2048 x 2048 bitmaps to the
very same palette, in one run, and prints both times and their ratio.

    bench/compare_import.py [BUILD_DIR or path/to/import_bench]

Pillow is timed from opening the file to the finished 8-bit image (best of several
runs), as import_bench times reading the file to the finished row records.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image

CASES = [
    ("BM_ImportPaletteEdits", "palette-edits.bmp", "palette colours, 3% retouched", "at least 2x faster"),
    ("BM_ImportPhotographic", "photographic.bmp", "photographic, >1M colours", "within 4x"),
]


def find_bench():
    if len(sys.argv) > 1:
        given = sys.argv[1]
        # A build folder, as the other comparison scripts take, or the program itself.
        return os.path.join(given, "bench", "import_bench") if os.path.isdir(given) else given
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for folder in sorted(os.listdir(root)):
        candidate = os.path.join(root, folder, "bench", "import_bench")
        if folder.startswith("build") and os.access(candidate, os.X_OK):
            return candidate
    sys.exit("compare_import.py: no import_bench found; build the target import_bench first")


def pillow_seconds(path, palette_image, runs=7):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        with Image.open(path) as image:
            image.load()
            image.quantize(palette=palette_image, dither=Image.Dither.NONE)
        best = min(best, time.perf_counter() - start)
    return best


def main():
    bench = find_bench()
    with tempfile.TemporaryDirectory(prefix="compare_import.") as folder:
        env = dict(os.environ, DAT_IMPORT_BENCH_DIR=folder)
        output = subprocess.run(
            [bench, "--benchmark_filter=BM_Import", "--benchmark_format=json",
             "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=false"],
            env=env, check=True, capture_output=True, text=True).stdout
        ours = {}
        colours = {}
        for entry in json.loads(output)["benchmarks"]:
            if entry.get("run_type") != "iteration":
                continue
            name = entry["run_name"].split("/")[0]
            seconds = entry["real_time"] / 1000.0  # reported in milliseconds
            ours[name] = min(ours.get(name, float("inf")), seconds)
            colours[name] = int(entry.get("distinct_colours", 0))

        with open(os.path.join(folder, "palette.rgb"), "rb") as file:
            palette_bytes = file.read()
        palette_image = Image.new("P", (1, 1))
        palette_image.putpalette(list(palette_bytes))

        print(f"{'bitmap (2048 x 2048)':34} {'colours':>9} {'ours':>9} {'Pillow':>9} {'Pillow/ours':>12}  goal")
        for name, file_name, label, goal in CASES:
            theirs = pillow_seconds(os.path.join(folder, file_name), palette_image)
            mine = ours[name]
            print(f"{label:34} {colours[name]:>9} {mine * 1000:>7.1f}ms {theirs * 1000:>7.1f}ms "
                  f"{theirs / mine:>11.2f}x  {goal}")


if __name__ == "__main__":
    main()
