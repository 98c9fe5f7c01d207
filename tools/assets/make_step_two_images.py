#!/usr/bin/python3
"""Draws the account number screens' images into assets/images (run from the repository root).

Icons at 4x scaled down to 72 pixels (24 points at 3x), as the component icons are; the fee
table picture at 4x scaled down to 1035 x 540.
"""
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

OUT = Path("assets/images")
SIZE = 72
SCALE = 4
GREY = (120, 126, 132, 255)
DARK = (40, 44, 48, 255)
GREEN = (30, 159, 90, 255)
GOLD = (236, 178, 46, 255)
WHITE = (255, 255, 255, 255)


def s(value):
    return int(value * SCALE)


def icon(name, draw_on):
    image = Image.new("RGBA", (SIZE * SCALE, SIZE * SCALE), (0, 0, 0, 0))
    draw_on(ImageDraw.Draw(image))
    image.resize((SIZE, SIZE), Image.LANCZOS).save(OUT / name)


def account(draw):
    # A bank card with a chip and a number line.
    draw.rounded_rectangle([s(6), s(16), s(66), s(56)], radius=s(7), fill=GREEN)
    draw.rounded_rectangle([s(14), s(26), s(28), s(36)], radius=s(2), fill=GOLD)
    draw.rectangle([s(14), s(44), s(58), s(48)], fill=WHITE)


def arrow_right(draw):
    draw.line([(s(28), s(18)), (s(46), s(36)), (s(28), s(54))], fill=DARK, width=s(6), joint="curve")


def close(draw):
    draw.line([(s(18), s(18)), (s(54), s(54))], fill=WHITE, width=s(6))
    draw.line([(s(54), s(18)), (s(18), s(54))], fill=WHITE, width=s(6))


def fee_picture():
    width, height = 1035 * 2, 540 * 2
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([0, 0, width, height], radius=60, fill=(236, 248, 241, 255))
    # Three cards fanned out, each with a "beautiful" tail.
    font = ImageFont.truetype("assets/fonts/svn_gilroy_bold.ttf", 120)
    small = ImageFont.truetype("assets/fonts/svn_gilroy_medium.ttf", 84)
    for i, (tail, colour) in enumerate([("686", GREEN), ("8888", (22, 120, 70, 255)), ("6789", GOLD)]):
        left = 120 + i * 620
        top = 200 + (i % 2) * 80
        draw.rounded_rectangle([left, top, left + 560, top + 340], radius=40, fill=colour)
        draw.rounded_rectangle([left + 50, top + 60, left + 170, top + 140], radius=14, fill=(255, 226, 140, 255))
        draw.text((left + 50, top + 190), "•••• " + tail, font=font, fill=WHITE)
    draw.text((120, 60), "Số đẹp — phí theo độ dài", font=small, fill=DARK)
    image.resize((1035, 540), Image.LANCZOS).save(OUT / "img_bieuphi.png")


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    icon("ic_account.png", account)
    icon("ic_arrow_right.png", arrow_right)
    icon("ic_close.png", close)
    fee_picture()
