#!/usr/bin/env python3
"""Checks the installed icons: every PNG is well formed (chunk checksums, zlib stream, one
filter byte a row), each size shows the same picture as the 32-pixel one, and the SVG's
rectangles paint those same pixels.

Usage: scripts/check_icons.py HICOLOR_DIRECTORY"""
import pathlib
import re
import struct
import sys
import zlib


def read_png(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    at, chunks = 8, {}
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError(f"bad checksum in {kind.decode()}")
        chunks[kind] = chunks.get(kind, b"") + body
        at += 12 + length
    width, height, depth, colour_type = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    if (depth, colour_type) != (8, 3):
        raise ValueError("not an 8-bit palette picture")
    palette = chunks[b"PLTE"]
    alphas = chunks.get(b"tRNS", b"")
    raw = zlib.decompress(chunks[b"IDAT"])
    if len(raw) != height * (width + 1):
        raise ValueError("picture data of the wrong length")
    pixels = []
    for y in range(height):
        row = raw[y * (width + 1):(y + 1) * (width + 1)]
        if row[0] != 0:
            raise ValueError(f"row {y} is filtered")
        for index in row[1:]:
            alpha = alphas[index] if index < len(alphas) else 255
            rgb = palette[3 * index:3 * index + 3]
            pixels.append((alpha << 24 | int.from_bytes(rgb, "big")) if alpha else 0)
    return width, height, pixels


def svg_pixels(path, size):
    pixels = [0] * (size * size)
    rect = re.compile(r'<rect x="(\d+)" y="(\d+)" width="(\d+)" height="1" fill="#([0-9A-F]{6})"/>')
    for x, y, width, colour in rect.findall(path.read_text()):
        for i in range(int(width)):
            pixels[int(y) * size + int(x) + i] = 0xFF000000 | int(colour, 16)
    return pixels


def main():
    icons = pathlib.Path(sys.argv[1])
    faults = []
    sizes = {}
    for path in sorted(icons.glob("*x*/apps/ptrevok.png")):
        try:
            width, height, pixels = read_png(path)
        except (ValueError, KeyError, zlib.error) as error:
            faults.append(f"{path}: {error}")
            continue
        if f"{width}x{height}" != path.parent.parent.name:
            faults.append(f"{path}: {width} x {height} in the wrong directory")
        sizes[width] = pixels
    base = sizes.get(32)
    if base is None:
        faults.append("no 32 x 32 icon")
    else:
        for size, pixels in sizes.items():
            scale = size // 32
            shrunk = [pixels[(y * scale) * size + x * scale] for y in range(32) for x in range(32)]
            if shrunk != base:
                faults.append(f"the {size} x {size} icon is not the 32 x 32 one enlarged")
        if not base[0] == 0 or not base[16 * 32 + 16] >> 24:
            faults.append("the icon is not a shape on a transparent ground")
        if svg_pixels(icons / "scalable/apps/ptrevok.svg", 32) != base:
            faults.append("the SVG does not paint the PNG's pixels")
    for fault in faults:
        print(f"check_icons: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
