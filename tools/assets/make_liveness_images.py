#!/usr/bin/python3
"""Draws the liveness screens' images into assets/images (run from the repository root).

Drawn at 4x and scaled down: the oval overlay at 1170 x 2532 (390 x 844 points at 3x), icons at
3x, and the instruction animation (a face turning left, right and back under an oval) as a
looping GIF of 24 frames.
"""
import math
from pathlib import Path

from PIL import Image, ImageDraw

OUT = Path("assets/images")
SCALE = 4
WHITE = (255, 255, 255, 255)
GREEN = (30, 159, 90, 255)
GREY = (150, 154, 160, 255)
DARK = (40, 44, 48, 255)
SKIN = (238, 196, 160, 255)


def save(name, size, draw_on):
    w, h = size
    image = Image.new("RGBA", (w * SCALE, h * SCALE), (0, 0, 0, 0))
    draw_on(ImageDraw.Draw(image), w * SCALE, h * SCALE)
    image.resize((w, h), Image.LANCZOS).save(OUT / name)


def face_overlay(d, w, h):
    # Dark veil with a clear oval where the face goes (the guide frame's middle).
    d.rectangle((0, 0, w, h), fill=(0, 0, 0, 150))
    ow, oh = w * 0.72, h * 0.42
    box = ((w - ow) / 2, h * 0.43 - oh / 2, (w + ow) / 2, h * 0.43 + oh / 2)
    d.ellipse(box, fill=(0, 0, 0, 0))
    d.ellipse(box, outline=WHITE, width=int(w * 0.008))


def close_icon(d, w, h):
    d.ellipse((0, 0, w - 1, h - 1), fill=(0, 0, 0, 110))
    m, lw = w * 0.32, int(w * 0.08)
    d.line((m, m, w - m, h - m), fill=WHITE, width=lw)
    d.line((w - m, m, m, h - m), fill=WHITE, width=lw)


def message_bubble(d, w, h):
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=h // 2, fill=(255, 255, 255, 235))


def avatar(d, w, h):
    d.ellipse((0, 0, w - 1, h - 1), fill=GREEN)
    d.ellipse((w * 0.3, h * 0.16, w * 0.7, h * 0.56), fill=WHITE)
    d.pieslice((w * 0.14, h * 0.6, w * 0.86, h * 1.3), 180, 360, fill=WHITE)


def capture(colour):
    def draw(d, w, h):
        lw = int(w * 0.06)
        d.ellipse((lw, lw, w - lw, h - lw), outline=WHITE, width=lw)
        d.ellipse((w * 0.2, h * 0.2, w * 0.8, h * 0.8), fill=colour)
    return draw


def switch_camera(d, w, h):
    d.ellipse((0, 0, w - 1, h - 1), fill=(0, 0, 0, 110))
    lw = int(w * 0.07)
    box = (w * 0.25, h * 0.25, w * 0.75, h * 0.75)
    d.arc(box, 200, 340, fill=WHITE, width=lw)
    d.arc(box, 20, 160, fill=WHITE, width=lw)
    a = w * 0.08
    d.polygon([(w * 0.75, h * 0.42), (w * 0.75 + a, h * 0.30), (w * 0.75 - a, h * 0.30)], fill=WHITE)
    d.polygon([(w * 0.25, h * 0.58), (w * 0.25 + a, h * 0.70), (w * 0.25 - a, h * 0.70)], fill=WHITE)


def instruction_frame(turn):
    """One frame: a face under the oval, its features shifted by `turn` (-1 left .. 1 right)."""
    w, h = 240 * SCALE, 240 * SCALE
    image = Image.new("RGB", (w, h), (245, 247, 250))
    d = ImageDraw.Draw(image)
    cx, cy = w / 2, h * 0.5
    d.ellipse((cx - w * 0.3, cy - h * 0.38, cx + w * 0.3, cy + h * 0.38), outline=GREEN, width=3 * SCALE)
    fw, fh = w * 0.2, h * 0.27
    shift = turn * fw * 0.45
    d.ellipse((cx - fw, cy - fh, cx + fw, cy + fh), fill=SKIN)
    for side in (-1, 1):
        ex = cx + shift + side * fw * 0.42 * (1 - 0.25 * abs(turn))
        d.ellipse((ex - 7 * SCALE, cy - 18 * SCALE, ex + 7 * SCALE, cy - 6 * SCALE), fill=DARK)
    d.polygon([(cx + shift, cy - 4 * SCALE), (cx + shift - 5 * SCALE, cy + 14 * SCALE),
               (cx + shift + 5 * SCALE, cy + 14 * SCALE)], fill=(214, 166, 130))
    d.arc((cx + shift - 18 * SCALE, cy + 14 * SCALE, cx + shift + 18 * SCALE, cy + 36 * SCALE), 20, 160,
          fill=DARK, width=3 * SCALE)
    return image.resize((240, 240), Image.LANCZOS)


def instruction_gif():
    frames = [instruction_frame(math.sin(2 * math.pi * i / 24)) for i in range(24)]
    frames[0].save(OUT / "liveness_instruction.gif", save_all=True, append_images=frames[1:], duration=80,
                   loop=0, optimize=True)


if __name__ == "__main__":
    save("liveness_face_bg.png", (390, 844), face_overlay)
    save("ic_x.png", (96, 96), close_icon)
    save("bg_liveness_msg.png", (900, 150), message_bubble)
    save("ic_liveness_avatar_1.png", (96, 96), avatar)
    save("ic_capture.png", (216, 216), capture((220, 40, 40, 255)))
    save("ic_capture_disabled.png", (216, 216), capture(GREY))
    save("ic_switch_camera.png", (120, 120), switch_camera)
    instruction_gif()
