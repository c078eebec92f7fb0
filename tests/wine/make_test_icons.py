#!/usr/bin/env python3
"""Writes icons that the default window image must cope with: 24-bit colour with its
transparency only in the mask, monochrome, and a group with only 16 and 48 pixel images (none at
the 32 pixels asked for). Usage: make_test_icons.py FOLDER"""

import struct
import sys
from pathlib import Path

SIZE = 32


def mask_rows(size, opaque):
    """The 1-bit AND mask, bottom row first: bit 0 where opaque(x, y)."""
    stride = ((size + 31) // 32) * 4
    out = bytearray()
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x in range(size):
            if not opaque(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def ico(images):
    """An icon file of (size, bit count, colours, body) images, in that order."""
    offset = 6 + 16 * len(images)
    entries = b""
    bodies = b""
    for size, bit_count, colours, body in images:
        entries += struct.pack("<BBBBHHII", size, size, colours, 0, 1, bit_count, len(body), offset + len(bodies))
        bodies += body
    return struct.pack("<HHH", 0, 1, len(images)) + entries + bodies


def header(size, bit_count, size_image, colours_used=0):
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bit_count, 0, size_image, 0, 0, colours_used, 0)


def left_half(x, _y):
    return x < SIZE // 2


def left_five_eighths(x, _y, size):
    return x < size * 5 // 8


def colour_24():
    """Red, green 0x40, blue 0x80 everywhere; opaque on the left half only."""
    stride = ((SIZE * 3 + 3) // 4) * 4
    rows = bytearray()
    for _ in range(SIZE):
        row = bytearray(stride)
        for x in range(SIZE):
            row[x * 3:x * 3 + 3] = bytes((0x80, 0x40, 0xFF))  # blue, green, red
        rows += row
    mask = mask_rows(SIZE, left_half)
    return ico([(SIZE, 24, 0, header(SIZE, 24, len(rows) + len(mask)) + bytes(rows) + mask)])


def monochrome():
    stride = ((SIZE + 31) // 32) * 4
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    xor = bytes(stride * SIZE)
    mask = mask_rows(SIZE, left_half)
    return ico([(SIZE, 1, 2, header(SIZE, 1, len(xor) + len(mask), 2) + palette + xor + mask)])


def part_opaque_32(size):
    """32 bits per pixel: red 0x20, green 0x60, blue 0xA0 and opaque on the left five eighths,
    transparent black elsewhere. Scaled to 32 pixels the edge falls at x 20 from either size, while
    an image read from the top left corner of the 48 pixel one, unscaled, would be opaque at x 24."""
    rows = bytearray()
    for y in range(size):
        for x in range(size):
            opaque = left_five_eighths(x, y, size)
            rows += bytes((0xA0, 0x60, 0x20, 0xFF)) if opaque else bytes(4)  # blue, green, red, alpha
    mask = mask_rows(size, lambda x, y: left_five_eighths(x, y, size))
    return (size, 32, 0, header(size, 32, len(rows) + len(mask)) + bytes(rows) + mask)


def sizes_16_48():
    return ico([part_opaque_32(16), part_opaque_32(48)])


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    icons = {"colour24": colour_24(), "monochrome": monochrome(), "sizes16_48": sizes_16_48()}
    for name, data in icons.items():
        (folder / f"{name}.ico").write_bytes(data)
        (folder / f"{name}.rc").write_text(f'32512 ICON "{folder / name}.ico"\n')
    return 0


if __name__ == "__main__":
    sys.exit(main())
