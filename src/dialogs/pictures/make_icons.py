#!/usr/bin/env python3
"""Draws the program's 48 x 48 dialog icon and its mask.

Writes icon-48.png (the picture, RGB) and icon-481.png (the mask, grey: white
is opaque, black is transparent) beside this script. Only the standard library
is used. Run it again after changing the drawing; the PNGs are committed.
"""
import math
import os
import struct
import zlib

SIZE = 48
SUB = 4  # supersampling per axis for smooth edges

BODY = (38, 62, 96)
DISPLAY = (126, 204, 128)
DISPLAY_INK = (24, 70, 30)
KEYS = (214, 218, 226)
ANTENNA = (70, 72, 78)
WAVES = (236, 140, 28)
BACKGROUND = (255, 255, 255)


def rounded_rect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1


def circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def arc(x, y, cx, cy, r, width, a0, a1):
    d = math.hypot(x - cx, y - cy)
    if abs(d - r) > width / 2:
        return False
    a = math.degrees(math.atan2(cy - y, x - cx)) % 360
    return a0 <= a <= a1


def shade(x, y):
    """Colour of the point, or None where the icon is transparent."""
    # Morse on the display: dot, dash, dot.
    if 18 <= x <= 31 and 18 <= y <= 26:
        if 21 <= y <= 23 and (19 <= x <= 20.5 or 22.5 <= x <= 26.5 or 28.5 <= x <= 30):
            return DISPLAY_INK
        return DISPLAY
    for cx in (19.5, 24.5, 29.5):
        for cy in (32.5, 38.5):
            if circle(x, y, cx, cy, 2.2):
                return KEYS
    if rounded_rect(x, y, 14, 14, 35, 46, 4):
        return BODY
    if 28 <= x <= 31 and 4 <= y <= 14:
        return ANTENNA
    if circle(x, y, 29.5, 4.5, 2.3):
        return ANTENNA
    for r in (7.5, 12.0):
        if arc(x, y, 29.5, 4.5, r, 2.0, 150, 250):
            return WAVES
    return None


def render():
    rgb = []
    mask = []
    for py in range(SIZE):
        row_rgb = []
        row_mask = []
        for px in range(SIZE):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    c = shade(px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB)
                    if c is not None:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            if hits:
                row_rgb.append(tuple(round(a / hits) for a in acc))
            else:
                row_rgb.append(BACKGROUND)
            row_mask.append(round(255 * hits / (SUB * SUB)))
        rgb.append(row_rgb)
        mask.append(row_mask)
    return rgb, mask


def png(path, width, height, colour_type, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    rgb, mask = render()
    png(os.path.join(here, "icon-48.png"), SIZE, SIZE, 2,
        [[v for px in row for v in px] for row in rgb])
    png(os.path.join(here, "icon-481.png"), SIZE, SIZE, 0, mask)


if __name__ == "__main__":
    main()
