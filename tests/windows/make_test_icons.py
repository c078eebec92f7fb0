#!/usr/bin/env python3
"""Writes icons that the default window image must cope with: 24-bit colour with its
transparency only in the mask, and monochrome. Usage: make_test_icons.py FOLDER"""

import struct
import sys
from pathlib import Path

SIZE = 32


def mask_rows(opaque):
    """The 1-bit AND mask, bottom row first: bit 0 where opaque(x, y)."""
    stride = ((SIZE + 31) // 32) * 4
    out = bytearray()
    for y in reversed(range(SIZE)):
        row = bytearray(stride)
        for x in range(SIZE):
            if not opaque(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def ico(bit_count, body, colours=0):
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, colours, 0, 1, bit_count, len(body), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + body


def header(bit_count, size_image, colours_used=0):
    return struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, bit_count, 0, size_image, 0, 0, colours_used, 0)


def left_half(x, _y):
    return x < SIZE // 2


def colour_24():
    """Red, green 0x40, blue 0x80 everywhere; opaque on the left half only."""
    stride = ((SIZE * 3 + 3) // 4) * 4
    rows = bytearray()
    for _ in range(SIZE):
        row = bytearray(stride)
        for x in range(SIZE):
            row[x * 3:x * 3 + 3] = bytes((0x80, 0x40, 0xFF))  # blue, green, red
        rows += row
    mask = mask_rows(left_half)
    return ico(24, header(24, len(rows) + len(mask)) + bytes(rows) + mask)


def monochrome():
    stride = ((SIZE + 31) // 32) * 4
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    xor = bytes(stride * SIZE)
    mask = mask_rows(left_half)
    return ico(1, header(1, len(xor) + len(mask), 2) + palette + xor + mask, colours=2)


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "colour24.ico").write_bytes(colour_24())
    (folder / "monochrome.ico").write_bytes(monochrome())
    for name in ("colour24", "monochrome"):
        (folder / f"{name}.rc").write_text(f'32512 ICON "{folder / name}.ico"\n')
    return 0


if __name__ == "__main__":
    sys.exit(main())
