#!/usr/bin/python3
"""Draws the ID card step's pictures into assets/images (run from the repository root):
the introduction's card picture, the guide-frame overlay, the capture and switch-camera icons.

Drawn at 4x and scaled down, like the component icons.
"""
from pathlib import Path

from PIL import Image, ImageDraw

OUT = Path("assets/images")
SCALE = 4
GREEN = (30, 159, 90, 255)
DARK = (40, 44, 48, 255)
WHITE = (255, 255, 255, 255)


def canvas(width, height):
    image = Image.new("RGBA", (width * SCALE, height * SCALE), (0, 0, 0, 0))
    return image, ImageDraw.Draw(image)


def save(image, name, width, height):
    image.resize((width, height), Image.LANCZOS).save(OUT / name)


def s(value):
    return int(value * SCALE)


def capture_icon():
    image, draw = canvas(72, 72)
    draw.ellipse([s(2), s(2), s(70), s(70)], fill=WHITE, outline=GREEN, width=s(5))
    draw.ellipse([s(12), s(12), s(60), s(60)], fill=GREEN)
    save(image, "ic_capture.png", 72, 72)


def switch_camera_icon():
    image, draw = canvas(72, 72)
    draw.rounded_rectangle([s(8), s(20), s(64), s(60)], radius=s(8), outline=DARK, width=s(5))
    draw.rectangle([s(26), s(12), s(46), s(22)], fill=DARK)
    draw.arc([s(22), s(28), s(50), s(54)], start=200, end=340, fill=DARK, width=s(4))
    draw.arc([s(22), s(28), s(50), s(54)], start=20, end=160, fill=DARK, width=s(4))
    draw.polygon([(s(48), s(34)), (s(54), s(42)), (s(44), s(42))], fill=DARK)
    draw.polygon([(s(24), s(48)), (s(18), s(40)), (s(28), s(40))], fill=DARK)
    save(image, "ic_switch_camera.png", 72, 72)


def camera_frame_overlay():
    # Four green corner brackets over a clear window; stretched to fill the window.
    width, height = 358, 228
    image, draw = canvas(width, height)
    arm, line, inset = s(36), s(5), s(6)
    w, h = s(width), s(height)
    for x0, x1 in ((inset, inset + arm), (w - inset - arm, w - inset)):
        draw.rectangle([x0, inset, x1, inset + line], fill=GREEN)
        draw.rectangle([x0, h - inset - line, x1, h - inset], fill=GREEN)
    for x0 in (inset, w - inset - line):
        draw.rectangle([x0, inset, x0 + line, inset + arm], fill=GREEN)
        draw.rectangle([x0, h - inset - arm, x0 + line, h - inset], fill=GREEN)
    save(image, "camera_temp.png", width, height)


def step_three_card():
    # A stylised ID card: photo box, text lines and a chip.
    width, height = 240, 150
    image, draw = canvas(width, height)
    draw.rounded_rectangle([s(4), s(4), s(236), s(146)], radius=s(14), fill=(232, 246, 238, 255),
                           outline=GREEN, width=s(4))
    draw.rectangle([s(4), s(4), s(236), s(30)], fill=GREEN)
    draw.rounded_rectangle([s(18), s(44), s(78), s(120)], radius=s(6), fill=(190, 214, 200, 255))
    draw.ellipse([s(34), s(54), s(62), s(82)], fill=(120, 150, 132, 255))
    draw.pieslice([s(26), s(84), s(70), s(128)], start=180, end=360, fill=(120, 150, 132, 255))
    for row in range(4):
        y = 50 + row * 18
        draw.rounded_rectangle([s(92), s(y), s(92 + 120 - row * 18), s(y + 8)], radius=s(4), fill=(150, 170, 160, 255))
    draw.rounded_rectangle([s(186), s(104), s(218), s(130)], radius=s(4), fill=(214, 178, 84, 255))
    save(image, "ic_step_three_cccd.png", width, height)


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    capture_icon()
    switch_camera_icon()
    camera_frame_overlay()
    step_three_card()
