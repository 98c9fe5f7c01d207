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
    # Three cards side by side, each with a "beautiful" tail.
    title = ImageFont.truetype("assets/fonts/svn_gilroy_bold.ttf", 104)
    digits = ImageFont.truetype("assets/fonts/svn_gilroy_bold.ttf", 150)
    dots = ImageFont.truetype("assets/fonts/svn_gilroy_medium.ttf", 84)
    draw.text((90, 70), "Số đẹp: phí theo độ dài", font=title, fill=DARK)
    for i, (tail, colour) in enumerate([("686", GREEN), ("8888", (22, 120, 70, 255)), ("6789", (214, 150, 20, 255))]):
        left = 75 + i * 655
        top = 270 + (i % 2) * 70
        draw.rounded_rectangle([left, top, left + 610, top + 640], radius=48, fill=colour)
        draw.rounded_rectangle([left + 60, top + 80, left + 210, top + 190], radius=18, fill=(255, 226, 140, 255))
        draw.text((left + 60, top + 300), "•••• ••••", font=dots, fill=(255, 255, 255, 200))
        draw.text((left + 60, top + 420), tail, font=digits, fill=WHITE)
    image.resize((1035, 540), Image.LANCZOS).save(OUT / "img_bieuphi.png")


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    icon("ic_account.png", account)
    icon("ic_arrow_right.png", arrow_right)
    icon("ic_close.png", close)
    fee_picture()
