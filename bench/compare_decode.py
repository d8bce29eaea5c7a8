#!/usr/bin/python3
"""Times the decoding of the same 2048 x 2048 picture by decode_bench and by Pillow's
run-length TGA decoder, and prints both times and their ratio.

    bench/compare_decode.py [BUILD_DIR]     (default: build; needs bench/decode_bench built)

The picture (runs, stretches of single pixels, runs of index 255) comes from
`decode_bench --write-pixels`; Pillow encodes it as an 8-bit run-length TGA in memory
and the timing covers Image.open and load, which decodes every pixel. Both sides report
their best time (Pillow: best of 40 runs; ours: best of 10 repetitions, each the mean of
many iterations); our median is printed beside it.
"""
import io
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image

SIDE = 2048


def pillow_decode_ms(tga_bytes, repeats=40):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        with Image.open(io.BytesIO(tga_bytes)) as image:
            image.load()
        best = min(best, time.perf_counter() - start)
    return best * 1000


def our_times_ms(bench):
    """Best and median over the repetitions (each the mean of many iterations); the best
    is the figure that compares with Pillow's best of its repeats."""
    output = subprocess.run(
        [bench, "--benchmark_filter=BM_Decode2048|BM_DecodeAndDraw2048Zoom1$",
         "--benchmark_format=json", "--benchmark_repetitions=10"],
        check=True, capture_output=True, text=True).stdout
    runs = {}
    for run in json.loads(output)["benchmarks"]:
        if run.get("run_type") == "iteration":
            scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[run["time_unit"]]
            runs.setdefault(run["run_name"], []).append(run["real_time"] * scale)
    summary = {name: (min(times), statistics.median(times)) for name, times in runs.items()}
    return summary["BM_Decode2048"], summary["BM_DecodeAndDraw2048Zoom1"]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
    bench = os.path.join(build, "bench", "decode_bench")
    with tempfile.TemporaryDirectory() as folder:
        raw_path = os.path.join(folder, "pixels.raw")
        subprocess.run([bench, "--write-pixels=" + raw_path], check=True)
        with open(raw_path, "rb") as raw:
            pixels = raw.read()
    image = Image.frombytes("L", (SIDE, SIDE), pixels)
    encoded = io.BytesIO()
    image.save(encoded, format="TGA", compression="tga_rle")
    tga = encoded.getvalue()
    with Image.open(io.BytesIO(tga)) as check:
        assert check.tobytes() == pixels, "Pillow did not read back the picture"

    pillow_ms = pillow_decode_ms(tga)
    (decode_ms, decode_median), (draw_ms, draw_median) = our_times_ms(bench)
    print(f"picture: {SIDE} x {SIDE}, TGA RLE {len(tga)} bytes")
    print(f"Pillow TGA RLE open+load (best): {pillow_ms:8.2f} ms")
    print(f"our decode (indexes + mask):     {decode_ms:8.2f} ms   {pillow_ms / decode_ms:5.2f}x Pillow's speed"
          f"   (median {decode_median:.2f} ms)")
    print(f"our decode + draw at zoom 1:     {draw_ms:8.2f} ms   {pillow_ms / draw_ms:5.2f}x Pillow's speed"
          f"   (median {draw_median:.2f} ms)")


if __name__ == "__main__":
    main()
