#!/usr/bin/env python3
"""Remakes the sample pictures of data/assets/samples/visualitems.

Needs python3 only (the PNGs are written with zlib); CI uses the committed
files. opaque.png: an opaque warm panel with a dark border; graded.png: white
with alpha rising two steps a column; mask.png: opaque white inside a circle
of radius 40 about its centre, fully transparent outside.
"""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "assets", "samples", "visualitems")


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(name, width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)


def opaque(x, y):
    border = x < 4 or y < 4 or x >= 124 or y >= 92
    return (60, 30, 10, 255) if border else (200, 120, 40, 255)


def graded(x, y):
    return (255, 255, 255, min(255, x * 2))


def mask(x, y):
    dx, dy = x + 0.5 - 48, y + 0.5 - 48
    return (255, 255, 255, 255) if dx * dx + dy * dy < 40 * 40 else (0, 0, 0, 0)


if __name__ == "__main__":
    write_png("opaque.png", 128, 96, opaque)
    write_png("graded.png", 128, 32, graded)
    write_png("mask.png", 96, 96, mask)
