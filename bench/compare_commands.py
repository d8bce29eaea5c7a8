#!/usr/bin/python3
"""Whole dat-tool commands beside the tools a user would run instead, in one run.

    bench/compare_commands.py [BUILD_DIR] [--runs N] [--xfs-dir DIR]
        [--only info,export,import-png,import-bmp,editor,save-all,export-all,import-all,
                in-place,reflink]

    in-place is a rename and a same-length import into 2 GiB with a "Vers" head; reflink
    the imports on XFS with reflinks (into DIR, or a loop-mounted image when run as root
    with mkfs.xfs; skipped with a line otherwise). Neither is run unless asked for.

Each case runs the dat-tool process and its peer alternately, N times each (default 9),
and prints the medians, their ratio, the goal and each side's peak memory (maximum
resident set of the process, from wait4). Pillow's times have the start-up of an empty
`python3 -c 'import PIL.Image'`, measured alternately in the same run, taken off.

The fixtures are made in a temporary folder and removed at the end (about 1.6 GB):
  big.dat      512 MiB: a head chunk (no "Vers"), a palette, a 512 x 512 image, filler
               chunks of random bytes, the index last, so the forward index search reads
               the whole file; the editor's save, undo and redo go into it too, through
               bench/editor_steps_driver, and leave it as it was
  picture.dat  a palette and one 8192 x 8192 image (runs, gradients and noise), with the
               same picture as an 8-bit run-length TGA for Pillow
  photo.dat    a palette and one 2048 x 2048 image, with two 24-bit BMPs to import: the
               palette's colours with 3 % of the pixels retouched, and a photographic one
  early.dat    256 MiB: a head, a palette, the 512 x 512 image first, then filler chunks
  many.dat     a palette and 5,000 images of 48 x 48 (11 MB of pixels), and other.dat with
               the same names and sizes but other pixels: "Save all as bitmaps" (through
               bench/main_window_ui_bench, which drives the real main window offscreen),
               export-all of many.dat and import-all of its files into a copy of other.dat
  vers2g.dat   (in-place) 2 GiB less 64 MiB with a "Vers" head: a palette, imga of flat
               rows, flpa that mirrors in place, filler chunks, the index last; on XFS
               (reflink) the same at 512 MiB with imga last
"""
import argparse
import os
import random
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops

PYTHON = "/usr/bin/python3"
MiB = 1 << 20


# ---------------------------------------------------------------- archive building

def be32(value):
    return struct.pack(">I", value)


def palette_chunk(name, colours):
    # Tag, size, 14 bytes of head, then 256 records of 8 bytes: the high byte of each
    # 16-bit intensity is the colour.
    records = b"".join(b"\0\0" + bytes([r, 0, g, 0, b, 0]) for r, g, b in colours)
    body = b"\0" * 14 + records
    return b"CPal" + be32(len(body)) + body


def flat_rows(width, height, index=7):
    """Rows of one index, in run codes of up to 128 pixels."""
    codes = b""
    left = width
    while left > 0:
        piece = min(left, 128)
        codes += bytes([piece, index])
        left -= piece
    row = struct.pack(">H", len(codes) + 2) + codes
    return row * height


RUN = re.compile(rb"(.)\1*", re.S)


def encode_row(row):
    """A row record as the project's encoder writes it: runs of two or more as run codes,
    index 255 as escape runs, single pixels in literal groups of up to 126."""
    codes = bytearray()
    singles = bytearray()

    def put_singles():
        for at in range(0, len(singles), 126):
            group = singles[at:at + 126]
            codes.append(128 + len(group))
            codes.extend(group)
        singles.clear()
    for match in RUN.finditer(row):
        start, end = match.span()
        count, index = end - start, row[start]
        if count == 1 and index != 255:
            singles.append(index)
            continue
        put_singles()
        limit, lead = (255, 255) if index == 255 else (128, None)
        while count > 0:
            piece = min(count, limit)
            codes.extend((255, piece) if lead else (piece, index))
            count -= piece
    put_singles()
    return struct.pack(">H", len(codes) + 2) + codes


def encode_rows(picture):
    width, height = picture.size
    data = picture.tobytes()
    known = {}
    rows = []
    for y in range(height):
        row = data[y * width:(y + 1) * width]
        if row not in known:
            known[row] = encode_row(row)
        rows.append(known[row])
    return b"".join(rows)


def image_chunk(name4, palette4, width, height, rows=None):
    rows = rows if rows is not None else flat_rows(width, height)
    head = name4 + palette4 + b"\0" * 4 + struct.pack(">HH", width, height) + b"\0\0"
    return b"RLEi" + be32(len(head) + len(rows)) + head + rows


def random_block(seed, size):
    block = bytearray(random.Random(seed).randbytes(size + 3))
    # No tag may hide in the filler, nor across two copies of the block.
    while True:
        at = block.find(b"Indx")
        if at < 0:
            break
        block[at] = ord("J")
    block = bytes(block[:size])
    assert b"Indx" not in block + block[:3]
    return block


def write_archive(path, chunks):
    """chunks: (entry name or None, bytes or (length, block)). The index goes last."""
    entries = []
    with open(path, "wb") as out:
        for name, content in chunks:
            offset = out.tell()
            if isinstance(content, tuple):
                length, block = content
                out.write(b"DATA" + be32(length - 8))
                left = length - 8
                while left > 0:
                    piece = block[:min(left, len(block))]
                    out.write(piece)
                    left -= len(piece)
            else:
                length = len(content)
                out.write(content)
            if name is not None:
                entries.append((name, offset, length))
        table = b"".join(name + be32(offset) + be32(length) for name, offset, length in entries)
        out.write(b"Indx" + be32(len(table) + 2) + struct.pack(">H", len(entries)) + table)


def bench_palette():
    rng = random.Random(7)
    return [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(256)]


def make_big_archive(path, palette):
    block = random_block(1, MiB)
    chunks = [(None, b"Head" + be32(5) + b"abcde"), (b"pal0CPal", palette_chunk(b"pal0", palette))]
    total = 512 * MiB
    fillers = 48
    filler_length = (total - 600 * 1024) // fillers
    for k in range(fillers):
        if k == fillers // 2:
            chunks.append((b"imgaRLEi", image_chunk(b"imga", b"pal0", 512, 512)))
        chunks.append((b"f%03dDATA" % k, (filler_length, block)))
    write_archive(path, chunks)


def small_archive(path, palette, width, height, rows=None):
    write_archive(path, [(None, b"Head" + be32(5) + b"abcde"),
                         (b"pal0CPal", palette_chunk(b"pal0", palette)),
                         (b"imgaRLEi", image_chunk(b"imga", b"pal0", width, height, rows))])


def flat_palette(palette):
    return [component for colour in palette for component in colour]


def big_picture(palette):
    """8192 x 8192 indexes: gradient runs, flat tiles and a quarter of noise."""
    side = 8192
    gradient = Image.linear_gradient("L").resize((side, side), Image.Resampling.NEAREST)
    tiles = Image.effect_noise((side // 64, side // 64), 80).resize((side, side), Image.Resampling.NEAREST)
    picture = ImageChops.add(gradient, tiles, scale=2.0)
    noise = Image.effect_noise((side // 2, side // 2), 60)
    picture.paste(noise, (side // 4, side // 4))
    indexed = Image.frombytes("P", (side, side), picture.tobytes())
    indexed.putpalette(flat_palette(palette))
    return indexed


def small_indexed_picture(palette, seed):
    side = 512
    base = Image.effect_noise((side // 8, side // 8), 70).resize((side, side), Image.Resampling.NEAREST)
    detail = Image.effect_noise((side, side), 20)
    picture = ImageChops.add(base, detail, scale=1.0, offset=-128 + seed)
    indexed = Image.frombytes("P", (side, side), picture.tobytes())
    indexed.putpalette(flat_palette(palette))
    return indexed


def retouched_picture(palette):
    """The palette's colours in tiles and dithered bands, 3 % of the pixels moved by a
    few steps, as an exported image touched up in a paint program."""
    side = 2048
    tile = Image.new("P", (side, side))
    pixels = bytearray(side * side)
    for y in range(side):
        row = bytes((((x // 24) * 7 + (y // 24) * 13 + (1 if (x ^ y) & 8 else 0)) & 255) for x in range(side))
        pixels[y * side:(y + 1) * side] = row
    tile = Image.frombytes("P", (side, side), bytes(pixels))
    tile.putpalette(flat_palette(palette))
    colour = tile.convert("RGB")
    shifts = Image.merge("RGB", [Image.effect_noise((side, side), 3) for _ in range(3)])
    moved = ImageChops.add(colour, shifts, offset=-128)
    # effect_noise has a normal spread: beyond 1.88 sigma on the high side is 3 %.
    mask = Image.effect_noise((side, side), 50).point(lambda v: 255 if v > 128 + 94 else 0)
    return Image.composite(moved, colour, mask)


def photographic_picture():
    """Smooth gradients with grain in each channel: about two million colours."""
    side = 2048
    horizontal = Image.linear_gradient("L").rotate(90).resize((side, side), Image.Resampling.BILINEAR)
    vertical = Image.linear_gradient("L").resize((side, side), Image.Resampling.BILINEAR)
    radial = Image.radial_gradient("L").resize((side, side), Image.Resampling.BILINEAR)
    channels = [ImageChops.add(channel, Image.effect_noise((side, side), 6 + 2 * k), offset=-128)
                for k, channel in enumerate((horizontal, vertical, radial))]
    return Image.merge("RGB", channels)


# ---------------------------------------------------------------- the editor's steps

def make_early_picture_archive(path, palette, megabytes):
    """A head, a palette, the 512 x 512 image, then filler chunks: everything but the
    head and the palette moves when the image's coding changes its length."""
    block = random_block(2, MiB)
    fillers = 16
    filler_length = (megabytes * MiB - 600 * 1024) // fillers
    chunks = [(None, b"Head" + be32(5) + b"abcde"), (b"pal0CPal", palette_chunk(b"pal0", palette)),
              (b"imgaRLEi", image_chunk(b"imga", b"pal0", 512, 512))]
    chunks += [(b"f%03dDATA" % k, (filler_length, block)) for k in range(fillers)]
    write_archive(path, chunks)


def driver_steps(driver, archive, steps):
    """Runs the editor's steps in one driver process: each step's seconds, and the
    resident KiB after the open and at the end."""
    result = subprocess.run([driver, archive, "imga"] + steps, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"compare_commands.py: editor_steps_driver failed: {result.stderr.strip()}")
    seconds, resident = [], {}
    for line in result.stdout.splitlines():
        name, value = line.split()
        if name.startswith("resident"):
            resident[name] = int(value)
        else:
            seconds.append(float(value))
    return seconds, resident


def compare_editor_steps(build, folder, palette, runs):
    """The editor's "Save Image", its undo and its redo in a 512 MiB archive (the picture
    in the middle), each timed inside the driver, beside `cp` + `sync` of the archive
    (flushed) in the same run, alternating; and the memory five saves of an early picture
    into a 256 MiB archive add to the editor's resident set."""
    driver = os.path.join(build, "bench", "editor_steps_driver")
    if not os.access(driver, os.X_OK):
        sys.exit(f"compare_commands.py: {driver} is not built")
    path = lambda name: os.path.join(folder, name)
    if not os.path.exists(path("big.dat")):
        make_big_archive(path("big.dat"), palette)
    make_early_picture_archive(path("early.dat"), palette, 256)
    copying = [["cp", path("big.dat"), path("copy.dat")], ["sync", path("copy.dat")]]

    def clear_copy():
        if os.path.exists(path("copy.dat")):
            os.remove(path("copy.dat"))
        subprocess.run(["sync", "-f", folder], check=True)

    # The last undo puts the archive back, so that every run saves the same change.
    steps = ["save", "undo", "redo", "undo"]
    driver_steps(driver, path("big.dat"), steps)  # warm the page cache and the program
    ours = {"save": [], "undo": [], "redo": []}
    theirs = []
    for k in range(runs):
        order = ["ours", "peer"] if k % 2 == 0 else ["peer", "ours"]
        for side in order:
            clear_copy()
            if side == "peer":
                theirs.append(run_steps(copying))
            else:
                seconds, _ = driver_steps(driver, path("big.dat"), steps)
                for name, value in zip(steps[:3], seconds[:3]):
                    ours[name].append(value)
    peer = statistics.median(theirs)
    rows = [(f"editor {name} in 512 MiB", statistics.median(values)) for name, values in ours.items()]
    rows.append(("editor save + undo + redo, 512 MiB",
                 statistics.median([sum(three) for three in zip(*ours.values())])))
    for label, seconds in rows:
        ratio = seconds / peer
        verdict = "ok" if ratio <= 1.3 else "SHORT"
        print(f"{label:48} {seconds * 1000:7.1f}ms {peer * 1000:7.1f}ms {ratio:6.2f}x {'<= 1.3x':>9} "
              f"{'':>9} {'':>9}  cp + sync (flushed) {verdict}", flush=True)

    _, resident = driver_steps(driver, path("early.dat"), ["save"] * 5)
    added = (resident["resident_at_end_kib"] - resident["resident_after_open_kib"]) / 1024
    verdict = "ok" if added <= 32 else "SHORT"
    print(f"{'editor undo memory: 5 saves into 256 MiB':48} {added:7.1f}MiB added to the resident set "
          f"(goal <= 32 MiB; {resident['resident_after_open_kib'] / 1024:.1f} MiB after the open) {verdict}",
          flush=True)


MANY_COUNT = 5000
MANY_SIDE = 48


def many_rows(shift):
    """Row records of 256 kinds (stretches of one index, 4 pixels each, and some single
    pixels), encoded once."""
    rows = []
    for k in range(256):
        row = bytes(((x // 4 + k + shift) * 7 + (x % 3 == 0 and k % 5 == 0)) % 250 for x in range(MANY_SIDE))
        rows.append((row, encode_row(row)))
    return rows


def write_many_archive(path, palette, shift, raw_path=None):
    """MANY_COUNT images named "0000RLEi"...; with raw_path, their indexes one after the
    other as well (for Pillow)."""
    rows = many_rows(shift)
    chunks = [(None, b"Head" + be32(5) + b"abcde"), (b"pal0CPal", palette_chunk(b"pal0", palette))]
    raw = bytearray()
    for i in range(MANY_COUNT):
        picked = [rows[(i * 7 + y // 3) % 256] for y in range(MANY_SIDE)]
        name = b"%04d" % i
        chunks.append((name + b"RLEi", image_chunk(name, b"pal0", MANY_SIDE, MANY_SIDE,
                                                   b"".join(encoded for _, encoded in picked))))
        if raw_path:
            raw += b"".join(row for row, _ in picked)
    write_archive(path, chunks)
    if raw_path:
        with open(raw_path, "wb") as out:
            out.write(raw)


def clear_folder(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


def measure_reported(ours, peer, prepare, runs):
    """For programs that print the seconds of their work alone: medians of ours and the
    peer, run alternately, and our peak memory."""
    mine, theirs = [], []
    for k in range(runs):
        order = [(ours, mine), (peer, theirs)]
        if k % 2:
            order.reverse()
        for argv, times in order:
            prepare()
            result = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            if result.returncode != 0:
                sys.exit(f"compare_commands.py: {' '.join(map(str, argv))} failed: "
                         f"{result.stderr.decode(errors='replace').strip()}")
            times.append(float(result.stdout.split()[-1]))
    prepare()
    return statistics.median(mine), statistics.median(theirs), peak_kib(ours)


def save_all_row(build, folder, palette, runs):
    """ "Save all as bitmaps" of 5,000 pictures against writing the same files plainly
    followed by one sync; both time their work alone, without the start-up."""
    driver = os.path.join(build, "bench", "main_window_ui_bench")
    if not os.access(driver, os.X_OK):
        print("save-all: bench/main_window_ui_bench is not built; left out")
        return
    editor_folder = os.path.join(folder, "editor")
    clear_folder(editor_folder)
    archive = os.path.join(editor_folder, "ART.DAT")
    write_many_archive(archive, palette, 0)
    written = os.path.join(folder, "save-all-files")
    plain = os.path.join(folder, "save-all-plain")

    def prepare():
        for name in os.listdir(editor_folder):
            if name.endswith(".bmp"):
                os.remove(os.path.join(editor_folder, name))
        clear_folder(plain)
        subprocess.run(["sync", "-f", folder], check=True)
    prepare()
    subprocess.run([driver, "--save-all", archive], check=True, stdout=subprocess.DEVNULL)
    clear_folder(written)
    for name in os.listdir(editor_folder):
        if name.endswith(".bmp"):
            shutil.copy(os.path.join(editor_folder, name), written)
    ours, theirs, peak = measure_reported([driver, "--save-all", archive],
                                          [driver, "--write-then-sync", written, plain], prepare, runs)
    ratio = ours / theirs
    print(f"{'Save all as bitmaps, 5,000 x 48 x 48':48} {ours * 1000:7.1f}ms {theirs * 1000:7.1f}ms "
          f"{ratio:6.2f}x {'<= 2x':>9} {peak / 1024:9.1f} {'-':>8}  plain write + one syncfs "
          f"{'ok' if ratio <= 2 else 'SHORT'}", flush=True)


def batch_cases(tool, folder, palette, wanted):
    """export-all of 5,000 small pictures against Pillow writing the same BMPs followed by
    one sync; import-all of the files into an archive of other pixels."""
    path = lambda name: os.path.join(folder, name)
    write_many_archive(path("many.dat"), palette, 0, path("many.raw"))
    with open(path("palette.rgb"), "wb") as out:
        out.write(bytes(flat_palette(palette)))
    exported, pillow_out = path("exported"), path("pillow-out")
    cases = []
    if "export-all" in wanted:
        def clear_exports():
            clear_folder(exported)
            clear_folder(pillow_out)
            subprocess.run(["sync", "-f", folder], check=True)
        save_all = ("from PIL import Image\nimport os, sys\n"
                    "raw = open(sys.argv[1], 'rb').read()\n"
                    "palette = list(open(sys.argv[2], 'rb').read())\n"
                    f"side, count = {MANY_SIDE}, {MANY_COUNT}\n"
                    "for i in range(count):\n"
                    "    picture = Image.frombytes('P', (side, side), raw[i * side * side:(i + 1) * side * side])\n"
                    "    picture.putpalette(palette)\n"
                    "    picture.convert('RGB').save(os.path.join(sys.argv[3], '%04dRLEi.bmp' % i))\n"
                    "os.sync()\n")
        cases.append(Case("export-all of 5,000 x 48 x 48 BMP", 1.5, "<= 1.5x",
                          [[tool, "export-all", path("many.dat"), exported]],
                          [[PYTHON, "-c", save_all, path("many.raw"), path("palette.rgb"), pillow_out]],
                          "Pillow frombytes + save + one sync", prepare=clear_exports, pillow=True,
                          memory_goal_kib=32 * 1024))
    if "import-all" in wanted:
        write_many_archive(path("other.dat"), palette, 1)
        imported = path("to-import")  # a folder of its own: the export-all case clears its own
        clear_folder(imported)
        subprocess.run([tool, "export-all", path("many.dat"), imported], check=True, stdout=subprocess.DEVNULL)

        def fresh_copy():
            shutil.copy(path("other.dat"), path("target.dat"))
            subprocess.run(["sync", "-f", folder], check=True)
        fresh_copy()
        quantize_all = ("from PIL import Image\nimport os, sys\n"
                        "palette = Image.new('P', (1, 1))\n"
                        "palette.putpalette(list(open(sys.argv[2], 'rb').read()))\n"
                        "for name in sorted(os.listdir(sys.argv[1])):\n"
                        "    if name.endswith('.bmp'):\n"
                        "        with Image.open(os.path.join(sys.argv[1], name)) as image:\n"
                        "            image.load()\n"
                        "            image.quantize(palette=palette, dither=Image.Dither.NONE)\n")
        pixels = MANY_COUNT * MANY_SIDE * MANY_SIDE
        cases.append(Case("import-all of 5,000 x 48 x 48 BMP", 2.0, "<= 2x",
                          [[tool, "import-all", path("target.dat"), imported]],
                          [[PYTHON, "-c", quantize_all, imported, path("palette.rgb")]],
                          "Pillow quantize, writes nothing (unflushed)", prepare=fresh_copy, pillow=True,
                          memory_goal_kib=(2 * pixels + 32 * MiB) // 1024))
    return cases


def make_version_archive(path, palette, total, picture_last=False):
    """A "Vers" head (the index is searched for from the end), a palette, imga (flat rows,
    so that another index keeps the coding's length), flpa (two runs a row, mirrored in
    place), filler chunks and the index last; imga after the fillers with picture_last."""
    block = random_block(2, MiB)
    two_runs = struct.pack(">H", 2 + 2 * 3) + bytes([100, 7, 128, 8, 28, 9])
    picture = (b"imgaRLEi", image_chunk(b"imga", b"pal0", 512, 512))
    chunks = [(None, b"Vers" + be32(5) + b"abcde"), (b"pal0CPal", palette_chunk(b"pal0", palette)),
              (b"flpaRLEi", image_chunk(b"flpa", b"pal0", 256, 512, two_runs * 512))]
    if not picture_last:
        chunks.insert(2, picture)
    fillers = max(1, total // (64 * MiB))
    filler_length = (total - MiB) // fillers
    for k in range(fillers):
        chunks.append((b"f%03dDATA" % k, (filler_length, block)))
    if picture_last:
        chunks.append(picture)
    write_archive(path, chunks)


def flat_png(path, palette, index):
    picture = Image.new("P", (512, 512), index)
    picture.putpalette(flat_palette(palette))
    picture.save(path)


def in_place_cases(tool, path, palette):
    """rename and a same-length import into 2 GiB with a "Vers" head, beside the in-place
    mirror of the same archive."""
    archive = path("vers2g.dat")
    make_version_archive(archive, palette, 2048 * MiB - 64 * MiB)
    for index in (7, 8):
        flat_png(path(f"flat{index}.png"), palette, index)
    names = ["imga"]

    def renaming(k):
        old = names[0]
        names[0] = "imgb" if old == "imga" else "imga"
        return [[tool, "rename", archive, old, names[0]]]

    def importing(k):
        return [[tool, "import", archive, names[0], path(f"flat{7 + k % 2}.png")]]
    flipping = [[tool, "flip", archive, "flpa"]]
    return [Case("rename in 2 GiB (\"Vers\" head)", 10.0, "< 20 ms", renaming, flipping,
                 "dat-tool flip, in place", goal_seconds=0.020),
            Case("import, same length, in 2 GiB (\"Vers\")", 10.0, "< 20 ms", importing, flipping,
                 "dat-tool flip, in place", goal_seconds=0.020)]


def mount_xfs(folder, given):
    """A folder on XFS with reflinks and how to let it go, or (None, why not)."""
    if given:
        return given, lambda: None
    if os.geteuid() != 0 or not shutil.which("mkfs.xfs"):
        return None, "not root, or no mkfs.xfs"
    image = os.path.join(folder, "xfs.img")
    mount = os.path.join(folder, "xfs")
    os.makedirs(mount)
    with open(image, "wb") as out:
        out.truncate(3 << 30)
    made = subprocess.run(["mkfs.xfs", "-q", "-f", "-m", "reflink=1", image], capture_output=True)
    mounted = made.returncode == 0 and subprocess.run(["mount", "-o", "loop", image, mount],
                                                      capture_output=True).returncode == 0
    if not mounted:
        return None, "the XFS image cannot be mounted here"
    return mount, lambda: subprocess.run(["umount", mount], check=False)


def reflink_cases(tool, xfs, palette):
    """imports into 512 MiB with a "Vers" head on XFS with reflinks, beside cp --reflink
    + sync of the archive: one that keeps its length (in place) and one that does not (a
    rewrite that shares the blocks ahead of the picture, which lies last)."""
    archive = os.path.join(xfs, "vers512.dat")
    make_version_archive(archive, palette, 512 * MiB, picture_last=True)
    for index in (7, 8):
        flat_png(os.path.join(xfs, f"flat{index}.png"), palette, index)
    for seed in (0, 1):
        small_indexed_picture(palette, seed).save(os.path.join(xfs, f"small{seed}.png"))
    copy = os.path.join(xfs, "copy.dat")

    def clear_copy():
        if os.path.exists(copy):
            os.remove(copy)
        subprocess.run(["sync", "-f", xfs], check=True)
    copying = [["cp", "--reflink=always", archive, copy], ["sync", copy]]
    same = lambda k: [[tool, "import", archive, "imga", os.path.join(xfs, f"flat{7 + k % 2}.png")]]
    other = lambda k: [[tool, "import", archive, "imga", os.path.join(xfs, f"small{k % 2}.png")]]
    return [Case("XFS: import, same length, 512 MiB", 4.0, "<= 4x", same, copying,
                 "cp --reflink + sync", prepare=clear_copy),
            Case("XFS: import, other length, 512 MiB", 4.0, "<= 4x", other, copying,
                 "cp --reflink + sync", prepare=clear_copy)]


# ---------------------------------------------------------------- timing

def run_once(argv):
    """Seconds of one process."""
    start = time.perf_counter()
    result = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"compare_commands.py: {' '.join(map(str, argv))} failed: "
                 f"{result.stderr.decode(errors='replace').strip()}")
    return seconds


def peak_kib(argv):
    """Peak resident KiB of one process, from /usr/bin/time in a run of its own (the
    rusage of a child started from Python would count the interpreter it was forked from)."""
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + argv, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(report.read().split()[-1])


def run_steps(steps, memory=False):
    """Several processes one after the other, as one step: their seconds, or with memory
    the largest peak among them."""
    if memory:
        return max(peak_kib(argv) for argv in steps)
    return sum(run_once(argv) for argv in steps)


class Case:
    def __init__(self, label, goal_ratio, goal_text, ours, peer, peer_name, prepare=None,
                 pillow=False, memory_goal_kib=None, goal_seconds=None):
        self.label = label
        self.goal_ratio = goal_ratio
        self.goal_text = goal_text
        self.ours = ours          # list of argv
        self.peer = peer
        self.peer_name = peer_name
        self.prepare = prepare    # called before every timed process
        self.pillow = pillow
        self.memory_goal_kib = memory_goal_kib
        self.goal_seconds = goal_seconds  # a goal in time rather than as a ratio


def measure(case, runs, startup):
    ours, theirs, startups = [], [], []
    for k in range(runs):
        # Alternate which side goes first, so neither always follows the other.
        order = [(case.ours, ours, True), (case.peer, theirs, False)]
        if k % 2:
            order.reverse()
        for steps, times, mine in order:
            if case.prepare:
                case.prepare()
            times.append(run_steps(steps(k) if callable(steps) else steps))
        if case.pillow:
            startups.append(startup())
    peer = statistics.median(theirs) - (statistics.median(startups) if startups else 0.0)
    peaks = []
    for steps in (case.ours, case.peer):
        if case.prepare:
            case.prepare()
        peaks.append(run_steps(steps(0) if callable(steps) else steps, memory=True))
    our_peak, their_peak = peaks
    return statistics.median(ours), peer, our_peak, their_peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=None)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--only", default="info,export,import-png,import-bmp,editor")
    parser.add_argument("--xfs-dir", default=None)
    options = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = options.build or os.path.join(root, "build")
    tool = os.path.join(build, "cli", "dat-tool")
    if not os.access(tool, os.X_OK):
        sys.exit(f"compare_commands.py: {tool} is not built")
    wanted = set(options.only.split(","))

    startup_times = []

    def pillow_startup():
        seconds = run_once([PYTHON, "-c", "import PIL.Image"])
        startup_times.append(seconds)
        return seconds

    folder = tempfile.mkdtemp(prefix="compare_commands.", dir=os.environ.get("DAT_BENCH_DIR"))
    releases = []  # mounts to let go of before the folder is removed
    try:
        palette = bench_palette()
        path = lambda name: os.path.join(folder, name)
        cases = []
        print("making the fixtures ...", file=sys.stderr, flush=True)

        if wanted & {"info", "import-png"}:
            make_big_archive(path("big.dat"), palette)
        if "info" in wanted:
            cases.append(Case("info of a 512 MiB archive (forward index search)", 1.25, "<= 1.25x",
                              [[tool, "info", path("big.dat")]],
                              [["cat", path("big.dat")]], "cat"))

        if "export" in wanted:
            picture = big_picture(palette)
            picture.save(path("picture.tga"), compression="tga_rle")
            small_archive(path("picture.dat"), palette, 8192, 8192, encode_rows(picture))
            del picture

            def clear_exports():
                for name in ("export.bmp", "pillow.bmp"):
                    if os.path.exists(path(name)):
                        os.remove(path(name))
            save = ("from PIL import Image\nimport sys\nImage.open(sys.argv[1]).save(sys.argv[2])\n")
            cases.append(Case("export 8192 x 8192 as indexed BMP", 0.5, "<= 0.5x",
                              [[tool, "export", path("picture.dat"), "imga", path("export.bmp"), "--indexed"]],
                              [[PYTHON, "-c", save, path("picture.tga"), path("pillow.bmp")]],
                              "Pillow TGA -> BMP", prepare=clear_exports, pillow=True,
                              memory_goal_kib=(8192 * 8192 + 40 * MiB) // 1024))

        if "import-png" in wanted:
            for seed in (0, 1):
                small_indexed_picture(palette, seed).save(path(f"small{seed}.png"))

            def clear_copy():
                if os.path.exists(path("copy.dat")):
                    os.remove(path("copy.dat"))
                subprocess.run(["sync", "-f", folder], check=True)

            def settle():
                subprocess.run(["sync", "-f", folder], check=True)
            # Two pictures in turn, so that every import really changes the image. The
            # import frees the archive it replaces; cp is timed both into a new file and
            # over the copy of the run before, which it frees as well.
            importing = lambda k: [[tool, "import", path("big.dat"), "imga", path(f"small{k % 2}.png")]]
            copying = [["cp", path("big.dat"), path("copy.dat")], ["sync", path("copy.dat")]]
            cases.append(Case("import 512 x 512 indexed PNG into 512 MiB", 1.15, "<= 1.15x", importing,
                              copying, "cp + sync, new file", prepare=clear_copy))
            cases.append(Case("  the same, cp over the last copy", 1.15, "<= 1.15x", importing,
                              copying, "cp + sync, over a copy", prepare=settle))

        if "import-bmp" in wanted:
            small_archive(path("photo.dat"), palette, 2048, 2048)
            retouched_picture(palette).save(path("retouched.bmp"))
            photographic_picture().save(path("photographic.bmp"))
            quantize = ("from PIL import Image\nimport sys\n"
                        "palette = Image.new('P', (1, 1))\n"
                        "palette.putpalette(list(open(sys.argv[2], 'rb').read()))\n"
                        "with Image.open(sys.argv[1]) as image:\n"
                        "    image.load()\n"
                        "    image.quantize(palette=palette, dither=Image.Dither.NONE)\n")
            with open(path("palette.rgb"), "wb") as out:
                out.write(bytes(flat_palette(palette)))
            for name, label, goal, text in (("retouched", "import 2048 x 2048 BMP, 3 % retouched", 0.5, "<= 0.5x"),
                                            ("photographic", "import 2048 x 2048 BMP, photographic", 2.0, "<= 2x")):
                cases.append(Case(label, goal, text,
                                  [[tool, "import", path("photo.dat"), "imga", path(name + ".bmp")]],
                                  [[PYTHON, "-c", quantize, path(name + ".bmp"), path("palette.rgb")]],
                                  "Pillow quantize", pillow=True))

        if wanted & {"export-all", "import-all"}:
            cases.extend(batch_cases(tool, folder, palette, wanted))
        if "in-place" in wanted:
            cases.extend(in_place_cases(tool, path, palette))
        if "reflink" in wanted:
            xfs, release = mount_xfs(folder, options.xfs_dir)
            if xfs is None:
                print(f"XFS rows skipped: {release}", flush=True)
            else:
                releases.append(release)
                cases.extend(reflink_cases(tool, xfs, palette))

        for _ in range(3):  # warm the page cache and the programs
            pillow_startup()
        print(f"{'command':48} {'ours':>9} {'peer':>9} {'ratio':>7} {'goal':>9} {'ours MiB':>9} "
              f"{'peer MiB':>9}  peer")
        for case in cases:
            run_steps(case.ours(1) if callable(case.ours) else case.ours)
            ours, theirs, our_peak, their_peak = measure(case, options.runs, pillow_startup)
            ratio = ours / theirs
            verdict = "ok" if ratio <= case.goal_ratio else "SHORT"
            if case.goal_seconds is not None:
                verdict = "ok" if ours <= case.goal_seconds else "SHORT"
            memory = f"{our_peak / 1024:8.1f}"
            if case.memory_goal_kib:
                memory += "!" if our_peak > case.memory_goal_kib else " "
            else:
                memory += " "
            print(f"{case.label:48} {ours * 1000:7.1f}ms {theirs * 1000:7.1f}ms {ratio:6.2f}x "
                  f"{case.goal_text:>9} {memory:>9} {their_peak / 1024:8.1f}  {case.peer_name} {verdict}",
                  flush=True)
        if "editor" in wanted:
            compare_editor_steps(build, folder, palette, options.runs)
        if "save-all" in wanted:
            save_all_row(build, folder, palette, options.runs)
        if startup_times:
            print(f"Pillow start-up taken off: median {statistics.median(startup_times) * 1000:.1f} ms; "
                  f"'!' marks peak memory above its goal (export: the pixels + 40 MiB; export-all 32 MiB; "
                  f"import-all twice the pixels + 32 MiB)")
    finally:
        for release in releases:
            release()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
