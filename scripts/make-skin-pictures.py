#!/usr/bin/env python3
"""Draws the built-in skin pictures and the pictures of the shipped skins.

Writes, relative to the repository root:
  src/skin/pictures/107.png  170 x 34, the built-in popup: a pill-shaped bar,
                             light blue-grey with a darker outline, on pure
                             magenta (the colour cut away when shaping)
  src/skin/pictures/134.png  176 x 181, the built-in main window picture
  skins/Bubble.bmp           shaped popup skin (magenta is cut away)
  skins/Ribbon.bmp           rectangular popup skin
  skins/Slate.bmp            main window skin

Only the standard library is used, so the output is the same on every
machine. Run it again after changing a picture and commit what it writes.
"""

import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAGENTA = (255, 0, 255)
WHITE = (255, 255, 255)


class Canvas:
    def __init__(self, width, height, background):
        self.width = width
        self.height = height
        self.px = [[background] * width for _ in range(height)]

    def fill(self, inside, colour_at, samples=4):
        """Paints where inside(x, y) holds, anti-aliased by supersampling.

        colour_at(x, y) gives the colour at a pixel. samples=1 gives hard
        edges, needed where a shape meets the cut-away key colour.
        """
        n = samples
        for y in range(self.height):
            for x in range(self.width):
                hits = 0
                for sy in range(n):
                    for sx in range(n):
                        if inside(x + (sx + 0.5) / n, y + (sy + 0.5) / n):
                            hits += 1
                if hits == 0:
                    continue
                c = colour_at(x, y)
                if hits == n * n:
                    self.px[y][x] = c
                else:
                    a = hits / (n * n)
                    old = self.px[y][x]
                    self.px[y][x] = tuple(round(o + (v - o) * a) for o, v in zip(old, c))


def vertical(top_colour, bottom_colour, y0, y1):
    def colour_at(_x, y):
        t = min(1.0, max(0.0, (y - y0) / max(1, y1 - y0)))
        return tuple(round(a + (b - a) * t) for a, b in zip(top_colour, bottom_colour))

    return colour_at


def solid(colour):
    return lambda _x, _y: colour


def stadium(x0, y0, x1, y1, inset=0.0):
    """A horizontal pill filling the box, shrunk by `inset` on every side."""
    r = (y1 - y0) / 2 - inset
    cy = (y0 + y1) / 2
    ax, bx = x0 + (y1 - y0) / 2, x1 - (y1 - y0) / 2

    def inside(x, y):
        px = min(max(x, ax), bx)
        return (x - px) ** 2 + (y - cy) ** 2 <= r * r

    return inside


def rounded_rect(x0, y0, x1, y1, radius, inset=0.0):
    x0, y0, x1, y1, r = x0 + inset, y0 + inset, x1 - inset, y1 - inset, max(0.0, radius - inset)

    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        px = min(max(x, x0 + r), x1 - r)
        py = min(max(y, y0 + r), y1 - r)
        return (x - px) ** 2 + (y - py) ** 2 <= r * r

    return inside


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        d1, d2, d3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        neg = d1 < 0 or d2 < 0 or d3 < 0
        pos = d1 > 0 or d2 > 0 or d3 > 0
        return not (neg and pos)

    return inside


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def ring(cx, cy, r_in, r_out, a0, a1):
    """Part of a ring between angles a0..a1 (degrees, 0 = right, counter-clockwise)."""

    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if d < r_in or d > r_out:
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return a0 <= a <= a1

    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


# --- file writers ---------------------------------------------------------


def write_png(path, canvas):
    raw = bytearray()
    for row in canvas.px:
        raw.append(0)  # filter: none
        for r, g, b in row:
            raw += bytes((r, g, b))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    ihdr = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 2, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    save(path, data)


def write_bmp(path, canvas):
    """24-bit uncompressed BMP, rows bottom-up, each padded to 4 bytes."""
    stride = (canvas.width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(canvas.px):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        pixels += line
    header_size = 14 + 40
    data = b"BM" + struct.pack("<IHHI", header_size + len(pixels), 0, 0, header_size)
    data += struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 24, 0, len(pixels),
                        2835, 2835, 0, 0)
    save(path, data + bytes(pixels))


def save(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)
    print(path, file=sys.stderr)


# --- the pictures ---------------------------------------------------------


def builtin_popup():
    c = Canvas(170, 34, MAGENTA)
    outer = stadium(0, 0, 170, 34)
    # Hard edges against the magenta: a blended pixel would survive the cut
    # as a pink fringe.
    c.fill(outer, solid((92, 110, 134)), samples=1)
    c.fill(stadium(0, 0, 170, 34, inset=2), vertical((232, 238, 245), (198, 210, 224), 2, 32))
    c.fill(stadium(6, 3, 164, 14, inset=0), vertical((246, 249, 252), (232, 238, 245), 3, 14))
    return c


def builtin_window():
    c = Canvas(176, 181, WHITE)
    c.fill(lambda x, y: y < 27, vertical((222, 234, 248), WHITE, 0, 27), samples=1)
    c.fill(lambda x, y: 3 <= x < 173 and 51 <= y < 52, solid((200, 214, 232)), samples=1)
    # Hills, a location pin and the waves of a call coming in.
    c.fill(ellipse(40, 200, 90, 56), solid((230, 242, 230)))
    c.fill(ellipse(150, 205, 95, 50), solid((218, 236, 218)))
    pin = union(ellipse(132, 126, 15, 15), triangle((118.5, 131), (145.5, 131), (132, 156)))
    c.fill(pin, vertical((132, 170, 226), (92, 128, 196), 111, 156))
    c.fill(ellipse(132, 126, 6, 6), solid(WHITE))
    for r in (10, 16, 22):
        c.fill(ring(60, 150, r, r + 2.2, 20, 70), solid((176, 196, 224)))
    c.fill(ellipse(60, 150, 4, 4), solid((176, 196, 224)))
    return c


def bubble_skin():
    w, h = 208, 70
    c = Canvas(w, h, MAGENTA)
    body = union(rounded_rect(0, 0, w, 60, 12), triangle((22, 56), (44, 56), (18, 70)))
    c.fill(body, solid((198, 146, 58)), samples=1)
    inner = union(rounded_rect(0, 0, w, 60, 12, inset=2), triangle((24.5, 55), (41, 55), (20.5, 66)))
    c.fill(inner, vertical((255, 250, 228), (250, 228, 176), 2, 66))
    c.fill(lambda x, y: 52 <= x < 198 and 25 <= y < 26, solid((226, 196, 140)), samples=1)
    return c


def ribbon_skin():
    w, h = 240, 40
    c = Canvas(w, h, (40, 52, 66))
    c.fill(lambda x, y: y < 20, vertical((70, 86, 104), (48, 60, 76), 0, 20), samples=1)
    c.fill(lambda x, y: x < 4, solid((236, 120, 40)), samples=1)
    return c


def slate_window():
    w, h = 240, 268
    c = Canvas(w, h, (236, 240, 244))
    c.fill(lambda x, y: y < 27, vertical((78, 98, 120), (56, 74, 94), 0, 27), samples=1)
    c.fill(rounded_rect(6, 54, 234, 262, 8), solid((196, 206, 218)))
    c.fill(rounded_rect(6, 54, 234, 262, 8, inset=1), solid((250, 251, 253)))
    c.fill(ellipse(200, 226, 18, 18), solid((232, 238, 246)))
    c.fill(ellipse(200, 226, 7, 7), solid((250, 251, 253)))
    return c


def main():
    write_png("src/skin/pictures/107.png", builtin_popup())
    write_png("src/skin/pictures/134.png", builtin_window())
    write_bmp("skins/Bubble.bmp", bubble_skin())
    write_bmp("skins/Ribbon.bmp", ribbon_skin())
    write_bmp("skins/Slate.bmp", slate_window())


if __name__ == "__main__":
    main()
