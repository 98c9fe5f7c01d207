#!/usr/bin/python3
"""Draws step 4's tick and check-box icons into assets/images (run from the repository root).

Plain Python (no imaging library): each pixel's coverage is sampled 4x4 from simple shapes,
so the edges are smooth at the 24-point size they show at.
"""
import math
import struct
import zlib
from pathlib import Path

OUT = Path("assets/images")
SIZE = 72  # 24 points at 3x
SAMPLES = 4
GREEN = (30, 159, 90)
GREY = (120, 126, 132)
WHITE = (255, 255, 255)


def write_png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                     chunk(b"IEND", b""))


def rounded_square(x, y, inset, radius):
    """Signed distance to a rounded square inset from the canvas edges."""
    half = SIZE / 2 - inset
    qx = abs(x - SIZE / 2) - (half - radius)
    qy = abs(y - SIZE / 2) - (half - radius)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def segment(x, y, a, b):
    ax, ay = a
    bx, by = b
    t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
    return math.hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay)))


def tick(x, y, width):
    points = [(20, 37), (31, 48), (53, 25)]
    return min(segment(x, y, points[0], points[1]), segment(x, y, points[1], points[2])) - width / 2


def render(layers):
    """layers: list of (colour, inside(x, y)) painted in order."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            colour = [0.0, 0.0, 0.0]
            alpha = 0.0
            for rgb, inside in layers:
                hits = sum(inside(px + (i + 0.5) / SAMPLES, py + (j + 0.5) / SAMPLES)
                           for i in range(SAMPLES) for j in range(SAMPLES))
                cover = hits / (SAMPLES * SAMPLES)
                if cover == 0:
                    continue
                colour = [c * (1 - cover) + v * cover for c, v in zip(colour, rgb)]
                alpha = alpha * (1 - cover) + cover
            row += [round(c) for c in colour] + [round(alpha * 255)]
        rows.append(row)
    return rows


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    write_png(OUT / "ic_checked.png", render([(GREEN, lambda x, y: tick(x, y, 7) <= 0)]))
    write_png(OUT / "ic_checkbox_checked.png",
              render([(GREEN, lambda x, y: rounded_square(x, y, 8, 8) <= 0),
                      (WHITE, lambda x, y: tick(x, y, 6) <= 0)]))
    write_png(OUT / "ic_checkbox_unchecked.png",
              render([(GREY, lambda x, y: rounded_square(x, y, 8, 8) <= 0 and rounded_square(x, y, 12.5, 4) > 0)]))


if __name__ == "__main__":
    main()
