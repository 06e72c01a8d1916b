#!/usr/bin/env python3
"""Copies a PNG with its picture data compressed: the icon tool writes stored blocks, and a
manifest's large icons are then far bigger than the page. Usage: pack_icon.py IN.png OUT.png"""
import struct
import sys
import zlib


def chunks(data):
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        yield data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def main(source, target):
    data = open(source, "rb").read()
    pixels = b"".join(body for kind, body in chunks(data) if kind == b"IDAT")
    out = [data[:8]]
    for kind, body in chunks(data):
        if kind == b"IDAT":
            if pixels is not None:
                out.append(chunk(b"IDAT", zlib.compress(zlib.decompress(pixels), 9)))
                pixels = None
        else:
            out.append(chunk(kind, body))
    open(target, "wb").write(b"".join(out))


if __name__ == "__main__":
    main(*sys.argv[1:])
