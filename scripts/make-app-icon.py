#!/usr/bin/env python3
"""Draws the program's icon: a white map pin on a green rounded square.

Writes src/shell/icons/zelkova.png (64 x 64, RGBA). It is the tray icon
(resource 112), the About icon (103) and the installed desktop icon. Only the
standard library is used, so the output is the same on every machine.
"""

import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZE = 64
GREEN = (46, 125, 50)
WHITE = (255, 255, 255)


def inside_rounded_square(x, y):
    r = 12.0
    lo, hi = 2.0, SIZE - 2.0
    cx = min(max(x, lo + r), hi - r)
    cy = min(max(y, lo + r), hi - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and lo <= x <= hi and lo <= y <= hi


def inside_pin(x, y):
    cx, cy, r = 32.0, 26.0, 14.0
    if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
        # A hole in the head of the pin.
        return (x - cx) ** 2 + (y - cy) ** 2 > 5.5 * 5.5
    # The point: a triangle from the head's sides down to (32, 54).
    tip = 54.0
    if cy <= y <= tip:
        half = r * 0.86 * (tip - y) / (tip - cy)
        return abs(x - cx) <= half
    return False


def pixel(px, py, samples=4):
    acc = [0.0, 0.0, 0.0, 0.0]
    for sy in range(samples):
        for sx in range(samples):
            x = px + (sx + 0.5) / samples
            y = py + (sy + 0.5) / samples
            if not inside_rounded_square(x, y):
                continue
            colour = WHITE if inside_pin(x, y) else GREEN
            for i in range(3):
                acc[i] += colour[i]
            acc[3] += 255
    n = samples * samples
    alpha = acc[3] / n
    if alpha == 0:
        return (0, 0, 0, 0)
    cover = acc[3] / 255
    return tuple(int(round(acc[i] / cover)) for i in range(3)) + (int(round(alpha)),)


def write_png(path, rows):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    out = os.path.join(ROOT, "src", "shell", "icons", "zelkova.png")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    write_png(out, rows)


if __name__ == "__main__":
    main()
