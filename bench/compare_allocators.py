#!/usr/bin/python3
"""Whole dat-tool commands under other allocators: the time and the peak memory of each.

    bench/compare_allocators.py VARIANT=DAT_TOOL[:PRELOAD] ... [--runs N] [--pictures N] [--side S]

Each VARIANT names a dat-tool program, optionally run with a shared allocator preloaded
(LD_PRELOAD), e.g. glibc=build/cli/dat-tool mimalloc=build/cli/dat-tool:/usr/lib/x86_64-linux-gnu/libmimalloc.so.2.
The variants run alternately, N times each (default 5); the medians of the wall time and
of the peak resident set (from wait4) are printed per command.

The fixtures are made in a temporary folder and removed at the end (about 1 GB):
  picture.dat  one 8192 x 8192 picture (runs, gradients and noise), and the same as a BMP
  many.dat     N pictures of S x S (default 200 of 1024), each its own mix of noise and runs
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_commands import (bench_palette, big_picture, encode_rows, image_chunk,  # noqa: E402
                              palette_chunk, small_indexed_picture, write_archive, be32)


def make_fixtures(folder, pictures, side):
    palette = bench_palette()
    head = (None, b"Head" + be32(5) + b"abcde")
    pal = (b"pal0CPal", palette_chunk(b"pal0", palette))
    big = big_picture(palette)
    write_archive(os.path.join(folder, "picture.dat"),
                  [head, pal, (b"imgaRLEi", image_chunk(b"imga", b"pal0", 8192, 8192, encode_rows(big)))])
    big.save(os.path.join(folder, "picture.bmp"))
    chunks = [head, pal]
    for k in range(pictures):
        tile = small_indexed_picture(palette, k % 64).resize((side, side))
        chunks.append((b"p%03dRLEi" % k, image_chunk(b"p%03d" % k, b"pal0", side, side, encode_rows(tile))))
    write_archive(os.path.join(folder, "many.dat"), chunks)


def run_once(program, preload, args, folder):
    env = dict(os.environ)
    if preload:
        env["LD_PRELOAD"] = preload
    start = time.perf_counter()
    process = subprocess.Popen([program] + args, cwd=folder, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    error = process.stderr.read().decode()
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{program} {' '.join(args)} failed: {error}")
    return elapsed, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("variants", nargs="+")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--pictures", type=int, default=200)
    parser.add_argument("--side", type=int, default=1024)
    options = parser.parse_args()
    variants = []
    for text in options.variants:
        name, _, rest = text.partition("=")
        program, _, preload = rest.partition(":")
        variants.append((name, os.path.abspath(program), preload))

    folder = tempfile.mkdtemp(prefix="dat-alloc-")
    try:
        # In a process of its own: a child forked from a parent that holds the pictures
        # would count the parent's memory in its peak.
        subprocess.run([sys.executable, __file__, "--make-fixtures", folder, str(options.pictures),
                        str(options.side)], check=True)

        def fresh(name):
            # A writing command gets its own copy each run.
            shutil.copyfile(os.path.join(folder, name), os.path.join(folder, "work.dat"))
            return ["work.dat"]
        commands = [
            ("export 8192 x 8192 to BMP", lambda: ["export", "picture.dat", "imga", "out.bmp"]),
            ("export 8192 x 8192 to PNG", lambda: ["export", "picture.dat", "imga", "out.png"]),
            ("import a 8192 x 8192 BMP", lambda: ["import"] + fresh("picture.dat") + ["imga", "picture.bmp"]),
            (f"export-all of {options.pictures} x {options.side}²",
             lambda: ["export-all", "many.dat", "all", "--format", "bmp"]),
            (f"import-all of {options.pictures} x {options.side}²", lambda: ["import-all"] + fresh("many.dat") + ["all"]),
        ]
        print(f"{'command':38} " + " ".join(f"{name:>22}" for name, _, _ in variants))
        for title, arguments in commands:
            times = {name: [] for name, _, _ in variants}
            peaks = {name: [] for name, _, _ in variants}
            for _ in range(options.runs):
                for name, program, preload in variants:
                    args = arguments()
                    if args[0] == "export-all":
                        shutil.rmtree(os.path.join(folder, "all"), ignore_errors=True)
                    seconds, peak = run_once(program, preload, args, folder)
                    times[name].append(seconds)
                    peaks[name].append(peak)
            cells = [f"{statistics.median(times[n]):7.3f} s {statistics.median(peaks[n]):7.1f} MiB"
                     for n, _, _ in variants]
            print(f"{title:38} " + " ".join(f"{cell:>22}" for cell in cells), flush=True)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--make-fixtures"]:
        make_fixtures(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        main()
