#!/usr/bin/env python3
"""Writes the seed corpora of the archive fuzzer (a few well-formed archives and one of
each kind the loader refuses or opens as damaged) and of the manifest fuzzer (manifests as
export-all writes them, as users edit them, and a few the reader refuses). Run it again
after changing it:
    scripts/make-fuzz-seeds.py [CORPUS_DIR]   (default fuzz/corpus; one folder a target)
"""
import json
import pathlib
import struct
import sys


def be32(value):
    return struct.pack(">I", value)


def be16(value):
    return struct.pack(">H", value)


def image_chunk(name, palette, width, height, rows):
    return b"RLEi" + be32(len(rows) + 18) + name + palette + bytes(4) + be16(width) + be16(height) + be16(0) + rows


def palette_chunk(shift):
    records = b"".join(bytes([0, 0, (c + shift) % 256, 0x7F, (255 - c) % 256, 0, c // 2, 0]) for c in range(256))
    return b"CPal" + be32(14 + len(records)) + bytes(14) + records


def index_chunk(entries, count=None, size=None):
    body = b"".join(name + be32(offset) + be32(length) for name, offset, length in entries)
    count = len(entries) if count is None else count
    return b"Indx" + be32(10 + len(body) if size is None else size) + be16(count) + body


def archive(chunks, head=b"Head\0\0\0\x05abcde", extra_entries=(), **index_options):
    """Chunks (name, bytes) in file order with the index after them."""
    data = head
    entries = []
    for name, chunk in chunks:
        entries.append((name, len(data), len(chunk)))
        data += chunk
    return data + index_chunk(entries + list(extra_entries), **index_options)


ROW = bytes([0, 4, 1, 7])
IMAGE = image_chunk(b"u000", b"pal0", 1, 1, ROW)
TWO_ROWS = image_chunk(b"u001", b"pal1", 4, 2, bytes([0, 6, 2, 7, 2, 9]) + bytes([0, 4, 255, 4]))
PALETTE = palette_chunk(0)
VERSION = b"Vers\0\0\0\x04" + b"0001"


def seeds():
    good = [(b"pal0CPal", PALETTE), (b"u000RLEi", IMAGE), (b"pal1CPal", palette_chunk(9)), (b"u001RLEi", TWO_ROWS)]
    yield "good", archive(good)
    yield "good-vers", archive(good, head=VERSION)
    yield "empty-index", archive([])
    yield "vers-tag-in-chunk", archive([(b"junkXXXX", b"xxIndxyy"), (b"u000RLEi", IMAGE)], head=VERSION)
    yield "tag-in-chunk", archive([(b"junkXXXX", b"xxIndxyy"), (b"u000RLEi", IMAGE)])
    yield "no-index", b"Head" + IMAGE + b"Ind"
    yield "header-cut-off", b"Head" + IMAGE + b"Indx\0\0\0\x0a\0"
    yield "entries-cut-off", archive([(b"u000RLEi", IMAGE)], count=3)
    yield "count-32768", archive([(b"u000RLEi", IMAGE)], count=32768)
    yield "count-65535", archive([(b"u000RLEi", IMAGE)], count=65535)
    yield "offset-2-31", archive([(b"u000RLEi", IMAGE)], extra_entries=[(b"u001RLEi", 1 << 31, 30)])
    yield "length-max", archive([(b"u000RLEi", IMAGE)], extra_entries=[(b"u001RLEi", 13, 0xFFFFFFFF)])
    yield "size-field-2-31", archive([(b"u000RLEi", IMAGE)], size=1 << 31)
    # Opened as damaged: a chunk past the end, a palette too short for its colours.
    yield "damaged", archive([(b"u000RLEi", IMAGE)], extra_entries=[(b"u001RLEi", 13, 5000), (b"pal0CPal", 13, 100)])
    truncated = b"Head" + index_chunk([(b"pal0CPal", 4 + 10 + 16, len(PALETTE))]) + PALETTE
    yield "palette-cut-off", truncated[:-300]


def manifest_line(number, name, file, palette="pal0CPal", width=1, height=1, flags=(0, 0, 0, 0)):
    return {"number": number, "name": name, "file": file, "palette": palette, "width": width,
            "height": height, "flags": list(flags)}


def manifest_seeds():
    exported = {"archive": "ART.DAT", "zoom": 1, "pictures": [
        manifest_line(2, "u000RLEi", "u000RLEi.png"),
        manifest_line(4, "u001RLEi", "u001RLEi.png", "pal1CPal", 4, 2, (10, 0, 255, 1)),
        manifest_line(5, "u000RLEi", "u000RLEi-2.png"),
        manifest_line(6, "a\\b\u0001RLEi", "ax__RLEi.png"),
    ]}
    # As export-all writes it: one picture a line, bytes outside ASCII as \u00XX.
    lines = ",\n".join("  " + json.dumps(p) for p in exported["pictures"])
    yield "exported", ('{"archive": "ART.DAT", "zoom": 1, "pictures": [\n' + lines + "\n]}\n").encode()
    yield "pretty", json.dumps(exported, indent=4).encode()
    yield "minimal", b'{"pictures": [{"name": "u000RLEi", "file": "a.png"}]}'
    yield "zoom-32", b'{"zoom": 32, "pictures": []}'
    yield "unknown-fields", b'{"pictures": [], "other": [true, false, null, -3, "x", {"a": [[]]}]}'
    yield "escapes", b'{"pictures": [{"name": "\\"\\\\\\/\\b\\f\\n\\r\\t\\u0041\\u00ff", "file": "e.png"}]}'
    yield "numbers", b'{"pictures": [{"name": "n", "file": "f", "width": 1.5, "height": 1e3, "number": -0}]}'
    yield "too-large", b'{"pictures": [{"name": "n", "file": "f", "number": 99999999999999999999999}]}'
    yield "deep", b'{"pictures": [], "x": [[[[[[[[[]]]]]]]]]}'
    yield "cut-short", b'{"pictures": [{"name": "u0'


def write(out, seeds_of):
    out.mkdir(parents=True, exist_ok=True)
    count = 0
    for name, data in seeds_of():
        (out / name).write_bytes(data)
        count += 1
    print(f"wrote {count} seeds to {out}")


def main():
    corpus = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "fuzz/corpus"
    write(corpus / "archive_fuzzer", seeds)
    write(corpus / "manifest_fuzzer", manifest_seeds)


if __name__ == "__main__":
    main()
