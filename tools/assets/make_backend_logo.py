#!/usr/bin/python3
"""Draws the bank logo the reference backend serves (tools/reference_backend/data/logo.png),
and the module's bundled copy that the banner shows when a logo cannot be loaded
(assets/images/logo_default.png).

A 3:1 picture, the ratio the desktop host announces. Run from the repository root.
"""
from PIL import Image, ImageDraw, ImageFont

GREEN = (30, 159, 90, 255)
WIDTH, HEIGHT = 600, 200

image = Image.new("RGBA", (WIDTH, HEIGHT), (0, 0, 0, 0))
draw = ImageDraw.Draw(image)
draw.rounded_rectangle([40, 40, 160, 160], radius=28, fill=GREEN)
draw.polygon([(70, 70), (130, 70), (80, 130), (130, 130)], outline=(255, 255, 255, 255), width=12)
font = ImageFont.truetype("assets/fonts/svn_gilroy_bold.ttf", 96)
draw.text((190, 48), "Zabrel", font=font, fill=GREEN)
image.save("tools/reference_backend/data/logo.png")
image.save("assets/images/logo_default.png")
