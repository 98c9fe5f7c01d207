#!/usr/bin/python3
"""Draws the shared components' icons into assets/images (run from the repository root).

Drawn at 4x and scaled down, so the edges are smooth at the 24-point size they show at.
"""
from pathlib import Path

from PIL import Image, ImageDraw

OUT = Path("assets/images")
SIZE = 72  # 24 points at 3x
SCALE = 4
GREY = (120, 126, 132, 255)
GREEN = (30, 159, 90, 255)


def canvas():
    image = Image.new("RGBA", (SIZE * SCALE, SIZE * SCALE), (0, 0, 0, 0))
    return image, ImageDraw.Draw(image)


def save(image, name):
    image.resize((SIZE, SIZE), Image.LANCZOS).save(OUT / name)


def s(value):
    return int(value * SCALE)


def back_icon():
    image, draw = canvas()
    draw.line([(s(44), s(14)), (s(24), s(36)), (s(44), s(58))], fill=(40, 44, 48, 255), width=s(6), joint="curve")
    save(image, "ic_back.png")


def arrow_down():
    image, draw = canvas()
    draw.line([(s(18), s(28)), (s(36), s(46)), (s(54), s(28))], fill=GREY, width=s(6), joint="curve")
    save(image, "ic_arrow_down.png")


def radio(active):
    image, draw = canvas()
    colour = GREEN if active else GREY
    draw.ellipse([s(8), s(8), s(64), s(64)], outline=colour, width=s(5))
    if active:
        draw.ellipse([s(22), s(22), s(50), s(50)], fill=colour)
    save(image, "ic_radio_active.png" if active else "ic_radio.png")


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    back_icon()
    arrow_down()
    radio(True)
    radio(False)
