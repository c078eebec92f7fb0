#!/usr/bin/env python3
"""Draws Vaxo's orb and writes the icon images next to this script.

The orb is a round mark: a sphere lit from the upper left, blue towards indigo, with a soft
highlight. Every size is drawn on its own (supersampled), so small sizes stay crisp. Writes
icons/<n>x<n>.png for 16, 24, 32, 48, 64, 128 and 256 pixels, icons/128x128@2x.png (256 pixels)
and icons/icon.ico with the six icon sizes at 32 bits per pixel. Uses only the standard library
and gives the same bytes on every run.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

ICON_SIZES = (16, 24, 32, 48, 64, 256)
PNG_SIZES = (16, 24, 32, 48, 64, 128, 256)
SUPERSAMPLE = 4

LIGHT = (125, 211, 252)
MIDDLE = (59, 130, 246)
DEEP = (55, 48, 163)
HIGHLIGHT_CENTRE = (0.37, 0.31)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smoothstep(edge0, edge1, x):
    t = min(1.0, max(0.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


def orb_sample(x, y):
    """Colour (0..255 floats) and coverage (0..1) of the orb at a point of the unit square."""
    dx, dy = x - 0.5, y - 0.5
    radius = 0.47
    distance = math.hypot(dx, dy)
    if distance > radius:
        return (0.0, 0.0, 0.0), 0.0
    # The light falls from the upper left; shade by the distance from the lit point.
    lx, ly = x - HIGHLIGHT_CENTRE[0], y - HIGHLIGHT_CENTRE[1]
    shade = min(1.0, math.hypot(lx, ly) / 0.78)
    colour = mix(LIGHT, MIDDLE, smoothstep(0.0, 0.55, shade))
    colour = mix(colour, DEEP, smoothstep(0.45, 1.0, shade))
    # A thin darker rim keeps the edge visible on light backgrounds.
    colour = mix(colour, DEEP, 0.55 * smoothstep(radius * 0.86, radius, distance))
    # A soft specular spot.
    spot = 1.0 - smoothstep(0.0, 0.16, math.hypot(lx * 1.15, ly * 1.4))
    colour = mix(colour, (255, 255, 255), 0.7 * spot)
    return colour, 1.0


def draw(size):
    """RGBA bytes, rows top to bottom, straight (not premultiplied) alpha."""
    out = bytearray()
    step = 1.0 / (size * SUPERSAMPLE)
    for row in range(size):
        for column in range(size):
            total = [0.0, 0.0, 0.0]
            coverage = 0.0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = (column * SUPERSAMPLE + sx + 0.5) * step
                    y = (row * SUPERSAMPLE + sy + 0.5) * step
                    colour, cover = orb_sample(x, y)
                    coverage += cover
                    for i in range(3):
                        total[i] += colour[i] * cover
            if coverage == 0:
                out += bytes(4)
                continue
            rgb = [min(255, max(0, round(c / coverage))) for c in total]
            alpha = round(255 * coverage / (SUPERSAMPLE * SUPERSAMPLE))
            out += bytes(rgb + [alpha])
    return bytes(out)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(size, rgba):
    rows = b"".join(b"\x00" + rgba[r * size * 4:(r + 1) * size * 4] for r in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b""))


def icon_bitmap(size, rgba):
    """A 32-bit icon image: header, BGRA rows bottom to top, then the 1-bit mask."""
    mask_stride = ((size + 31) // 32) * 4
    colour = bytearray()
    mask = bytearray()
    for row in reversed(range(size)):
        mask_row = bytearray(mask_stride)
        for column in range(size):
            r, g, b, a = rgba[(row * size + column) * 4:(row * size + column + 1) * 4]
            colour += bytes((b, g, r, a))
            if a == 0:
                mask_row[column // 8] |= 0x80 >> (column % 8)
        mask += mask_row
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def ico(images):
    """images: (size, rgba) pairs. The 256-pixel image is stored as PNG, the others as bitmaps."""
    entries = b""
    data = b""
    offset = 6 + 16 * len(images)
    for size, rgba in images:
        body = png(size, rgba) if size >= 256 else icon_bitmap(size, rgba)
        edge = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(body), offset + len(data))
        data += body
    return struct.pack("<HHH", 0, 1, len(images)) + entries + data


def main():
    folder = Path(__file__).resolve().parent / "icons"
    folder.mkdir(exist_ok=True)
    drawn = {size: draw(size) for size in sorted(set(ICON_SIZES) | set(PNG_SIZES))}
    for size in PNG_SIZES:
        (folder / f"{size}x{size}.png").write_bytes(png(size, drawn[size]))
    (folder / "128x128@2x.png").write_bytes(png(256, drawn[256]))
    (folder / "icon.ico").write_bytes(ico([(size, drawn[size]) for size in ICON_SIZES]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
