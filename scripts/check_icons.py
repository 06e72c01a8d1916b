#!/usr/bin/env python3
"""Checks the installed icons: one at each size the desktop looks for and a scalable one; every
PNG well formed (chunk checksums, zlib stream, one filter byte a row) and compressed; each size
the 32-pixel picture scaled by area (so a multiple of 32 is that picture enlarged, pixel for
pixel); and the SVG's rectangles paint the 32-pixel picture.

Usage: scripts/check_icons.py HICOLOR_DIRECTORY"""
import pathlib
import re
import struct
import sys
import zlib

SIZES = (16, 32, 48, 64, 128, 256)
BASE = 32


def read_png(path):
    """Width, height and 0xAARRGGBB pixels (0 where transparent) of an 8-bit palette or RGBA
    PNG."""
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
    if depth != 8 or colour_type not in (3, 6):
        raise ValueError("not an 8-bit palette or RGBA picture")
    stride = width if colour_type == 3 else 4 * width
    raw = zlib.decompress(chunks[b"IDAT"])
    if len(raw) != height * (stride + 1):
        raise ValueError("picture data of the wrong length")
    if 2 * len(chunks[b"IDAT"]) > len(raw):
        raise ValueError(f"not compressed: {len(chunks[b'IDAT'])} bytes for {len(raw)}")
    palette = chunks.get(b"PLTE", b"")
    alphas = chunks.get(b"tRNS", b"")
    pixels = []
    for y in range(height):
        row = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        if row[0] != 0:
            raise ValueError(f"row {y} is filtered")
        for x in range(width):
            if colour_type == 3:
                index = row[1 + x]
                alpha = alphas[index] if index < len(alphas) else 255
                rgb = palette[3 * index:3 * index + 3]
            else:
                rgb, alpha = row[1 + 4 * x:4 + 4 * x], row[4 + 4 * x]
            pixels.append((alpha << 24 | int.from_bytes(rgb, "big")) if alpha else 0)
    return width, height, pixels


def scaled(base, size):
    """The base picture at SIZE: each pixel the area average of the base pixels under it,
    weighted by opacity, in whole numbers as the icon generator computes it. Lengths are in
    units of 1 / SIZE of a base pixel, so a pixel is BASE units wide."""
    def overlap(pixel, source):
        return min((pixel + 1) * BASE, (source + 1) * size) - max(pixel * BASE, source * size)

    area = BASE * BASE
    pixels = []
    for y in range(size):
        for x in range(size):
            alpha_sum, sums = 0, [0, 0, 0]
            for sy in range(y * BASE // size, ((y + 1) * BASE - 1) // size + 1):
                for sx in range(x * BASE // size, ((x + 1) * BASE - 1) // size + 1):
                    argb = base[sy * BASE + sx]
                    weight = overlap(x, sx) * overlap(y, sy) * (argb >> 24)
                    alpha_sum += weight
                    for channel, shift in enumerate((16, 8, 0)):
                        sums[channel] += weight * (argb >> shift & 0xFF)
            alpha = (alpha_sum + area // 2) // area
            argb = 0
            if alpha:
                argb = alpha << 24
                for channel, shift in enumerate((16, 8, 0)):
                    argb |= (2 * sums[channel] + alpha_sum) // (2 * alpha_sum) << shift
            pixels.append(argb)
    return pixels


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
    faults += [f"no {size} x {size} icon" for size in SIZES if size not in sizes]
    base = sizes.get(BASE)
    svg = icons / "scalable/apps/ptrevok.svg"
    if base is not None:
        for size, pixels in sorted(sizes.items()):
            if pixels != scaled(base, size):
                faults.append(f"the {size} x {size} icon is not the {BASE} x {BASE} one scaled")
        if not base[0] == 0 or not base[16 * BASE + 16] >> 24:
            faults.append("the icon is not a shape on a transparent ground")
        if not svg.exists():
            faults.append("no scalable icon")
        elif svg_pixels(svg, BASE) != base:
            faults.append("the SVG does not paint the PNG's pixels")
    for fault in faults:
        print(f"check_icons: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
