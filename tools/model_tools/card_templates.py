"""Draws synthetic Vietnamese identity documents: old ID (CMND), citizen ID (CCCD), chip citizen
ID and the passport data page, front and back, with random field contents.

The layouts follow each document's look (colours, emblem, photo, fingerprint boxes, barcode,
chip, machine-readable zone) closely enough for a classifier to learn the kinds apart; they
are not copies of real documents and carry no real person's data.
"""

import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
CARD_SIZE = (344, 217)  # ID-1, 4 px per mm
PASSPORT_SIZE = (344, 242)

KINDS = ["CCCD", "CMND", "CHIP", "PASSPORT"]

_SURNAMES = ["NGUYỄN", "TRẦN", "LÊ", "PHẠM", "HOÀNG", "PHAN", "VŨ", "ĐẶNG", "BÙI", "ĐỖ", "HỒ", "NGÔ"]
_NAMES = ["VĂN", "THỊ", "MINH", "HỮU", "ĐỨC", "THU", "NGỌC", "QUANG", "HÀ", "LAN", "TUẤN", "HƯƠNG", "ANH", "BẢO"]
_PLACES = ["Hà Nội", "TP. Hồ Chí Minh", "Đà Nẵng", "Hải Phòng", "Cần Thơ", "Nghệ An", "Thanh Hóa", "Huế"]

_fonts = {}


def font(size, bold=False, mono=False):
    key = (size, bold, mono)
    if key not in _fonts:
        name = "DejaVuSansMono" if mono else "DejaVuSans"
        _fonts[key] = ImageFont.truetype(FONT_DIR + name + ("-Bold" if bold else "") + ".ttf", size)
    return _fonts[key]


def _jitter(rng, colour, amount=12):
    return tuple(int(np.clip(c + rng.integers(-amount, amount + 1), 0, 255)) for c in colour)


def _name(rng):
    return " ".join([rng.choice(_SURNAMES)] + list(rng.choice(_NAMES, size=rng.integers(1, 3))) + [rng.choice(_NAMES)])


def _date(rng):
    return f"{rng.integers(1, 29):02d}/{rng.integers(1, 13):02d}/{rng.integers(1950, 2005)}"


def _digits(rng, n):
    return "".join(str(d) for d in rng.integers(0, 10, size=n))


def _guilloche(draw, size, rng, colour, count=14):
    w, h = size
    phase = rng.uniform(0, math.tau)
    for k in range(count):
        amp = rng.uniform(6, 18)
        freq = rng.uniform(1.5, 4.0)
        y0 = h * (k + 0.5) / count
        pts = [(x, y0 + amp * math.sin(freq * x / w * math.tau + phase + k)) for x in range(0, w + 8, 8)]
        draw.line(pts, fill=colour, width=1)


def _background(size, rng, base, line_colour, gradient_to=None):
    w, h = size
    img = np.empty((h, w, 3), np.float32)
    base = np.array(_jitter(rng, base, 8), np.float32)
    end = np.array(_jitter(rng, gradient_to, 8), np.float32) if gradient_to else base
    t = np.linspace(0, 1, w)[None, :, None]
    img[:] = base * (1 - t) + end * t
    image = Image.fromarray(img.astype(np.uint8))
    _guilloche(ImageDraw.Draw(image), size, rng, _jitter(rng, line_colour, 10))
    return image


def _emblem(draw, centre, radius):
    x, y = centre
    draw.ellipse([x - radius, y - radius, x + radius, y + radius], fill=(200, 30, 30), outline=(230, 190, 40), width=2)
    pts = []
    for i in range(10):
        r = radius * (0.62 if i % 2 == 0 else 0.25)
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((x + r * math.cos(a), y + r * math.sin(a)))
    draw.polygon(pts, fill=(250, 215, 40))
    draw.arc([x - radius * 0.8, y - radius * 0.8, x + radius * 0.8, y + radius * 0.8], 30, 150, fill=(250, 215, 40),
             width=2)


def _photo(image, box, rng):
    """A portrait stand-in: plain backdrop, shoulders, face and hair."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    p = Image.new("RGB", (w, h), _jitter(rng, (225, 235, 245), 20))
    d = ImageDraw.Draw(p)
    shirt = _jitter(rng, (60, 60, 80), 50)
    d.ellipse([-w * 0.1, h * 0.72, w * 1.1, h * 1.5], fill=shirt)
    skin = _jitter(rng, (215, 175, 140), 25)
    d.rectangle([w * 0.4, h * 0.55, w * 0.6, h * 0.8], fill=skin)
    d.ellipse([w * 0.22, h * 0.14, w * 0.78, h * 0.72], fill=skin)
    hair = _jitter(rng, (30, 25, 25), 15)
    d.chord([w * 0.2, h * 0.08, w * 0.8, h * 0.5], 180, 360, fill=hair)
    for ex in (0.38, 0.62):
        d.ellipse([w * ex - 3, h * 0.4 - 2, w * ex + 3, h * 0.4 + 2], fill=(40, 30, 30))
    d.line([(w * 0.42, h * 0.6), (w * 0.58, h * 0.6)], fill=(150, 80, 80), width=2)
    image.paste(p.filter(ImageFilter.GaussianBlur(0.6)), (x0, y0))


def _fingerprint(draw, box, rng):
    x0, y0, x1, y1 = box
    draw.rectangle(box, outline=(70, 70, 70), width=1)
    cx, cy = (x0 + x1) / 2 + rng.uniform(-4, 4), (y0 + y1) / 2 + rng.uniform(-4, 4)
    ink = _jitter(rng, (90, 90, 110), 20)
    for r in range(3, int(min(x1 - x0, y1 - y0) * 0.42), 3):
        draw.ellipse([cx - r * 0.75, cy - r, cx + r * 0.75, cy + r], outline=ink, width=1)


def _text_lines(draw, rng, x, y, width, lines, size=10, colour=(30, 30, 40), gap=4):
    for label, value in lines:
        draw.text((x, y), label, font=font(size), fill=colour)
        label_w = draw.textlength(label, font=font(size))
        if value:
            draw.text((x + label_w + 4, y), value, font=font(size, bold=True), fill=(20, 20, 30))
        y += size + gap
        if y > 2000 or label_w > width:
            break
    return y


def _barcode(draw, box, rng):
    x0, y0, x1, y1 = box
    x = x0
    while x < x1:
        w = int(rng.integers(1, 4))
        if rng.random() < 0.55:
            draw.rectangle([x, y0, min(x + w - 1, x1), y1], fill=(15, 15, 15))
        x += w


def _qr(draw, box, rng):
    x0, y0, x1, _ = box
    n = 21
    cell = (x1 - x0) / n
    draw.rectangle(box, fill=(255, 255, 255))
    bits = rng.random((n, n)) < 0.5
    for fy, fx in ((0, 0), (0, n - 7), (n - 7, 0)):
        bits[fy:fy + 7, fx:fx + 7] = False
        bits[fy, fx:fx + 7] = bits[fy + 6, fx:fx + 7] = True
        bits[fy:fy + 7, fx] = bits[fy:fy + 7, fx + 6] = True
        bits[fy + 2:fy + 5, fx + 2:fx + 5] = True
    for j in range(n):
        for i in range(n):
            if bits[j, i]:
                draw.rectangle([x0 + i * cell, y0 + j * cell, x0 + (i + 1) * cell - 1, y0 + (j + 1) * cell - 1],
                               fill=(10, 10, 10))


def _chip(draw, box):
    x0, y0, x1, y1 = box
    draw.rounded_rectangle(box, radius=5, fill=(212, 175, 80), outline=(150, 115, 40), width=2)
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    draw.line([(x0, my), (x1, my)], fill=(150, 115, 40), width=1)
    draw.line([(mx, y0), (mx, y1)], fill=(150, 115, 40), width=1)
    draw.rectangle([mx - 7, my - 5, mx + 7, my + 5], outline=(150, 115, 40), width=1)


def _stamp_and_signature(draw, rng, centre, radius):
    x, y = centre
    red = _jitter(rng, (200, 40, 50), 20)
    draw.ellipse([x - radius, y - radius, x + radius, y + radius], outline=red, width=2)
    draw.ellipse([x - radius * 0.7, y - radius * 0.7, x + radius * 0.7, y + radius * 0.7], outline=red, width=1)
    pts = [(x - radius * 1.2 + i * 4, y + rng.uniform(-8, 8)) for i in range(int(radius * 0.6))]
    draw.line(pts, fill=(20, 30, 120), width=2)


def _mrz(draw, rng, x, y, lines, size=13):
    for line in lines:
        draw.text((x, y), line, font=font(size, mono=True), fill=(20, 20, 20))
        y += size + 3


def _mrz_name(rng):
    return _name(rng).replace("Ễ", "E").replace("Ầ", "A").replace("Ê", "E").replace("Ạ", "A").replace(" ", "<")


def _ascii(text):
    import unicodedata

    return "".join(c for c in unicodedata.normalize("NFKD", text.replace("Đ", "D")) if ord(c) < 128)


def _header(draw, size, rng, x, y, colour=(40, 40, 60)):
    draw.text((x, y), "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM", font=font(size, bold=True), fill=colour)
    draw.text((x + size * 3, y + size + 2), "Độc lập - Tự do - Hạnh phúc", font=font(size - 1, bold=True), fill=colour)


def cccd_front(rng):
    img = _background(CARD_SIZE, rng, (236, 240, 245), (205, 215, 235), (245, 235, 230))
    d = ImageDraw.Draw(img)
    _emblem(d, (34, 36), 22)
    _header(d, 10, rng, 66, 12)
    d.text((96, 44), "CĂN CƯỚC CÔNG DÂN", font=font(17, bold=True), fill=_jitter(rng, (200, 30, 40), 15))
    d.text((112, 66), "Số / No.: " + _digits(rng, 12), font=font(12, bold=True), fill=(30, 30, 40))
    _photo(img, (14, 80, 94, 186), rng)
    _text_lines(d, rng, 104, 86, 230, [("Họ và tên / Full name:", ""), ("", _name(rng)),
                                       ("Ngày sinh / Date of birth:", _date(rng)), ("Quê quán:", rng.choice(_PLACES)),
                                       ("Nơi thường trú:", rng.choice(_PLACES))], size=9, gap=5)
    d.text((14, 196), "Có giá trị đến: " + _date(rng), font=font(8), fill=(30, 30, 40))
    return img


def cccd_back(rng):
    img = _background(CARD_SIZE, rng, (240, 242, 246), (215, 220, 235))
    d = ImageDraw.Draw(img)
    _barcode(d, (16, 12, 170, 36), rng)
    _text_lines(d, rng, 16, 48, 180, [("Đặc điểm nhân dạng:", ""), ("Nốt ruồi cách " + str(rng.integers(1, 4)) + "cm", ""),
                                      ("Ngày, tháng, năm:", _date(rng))], size=9)
    d.text((20, 112), "CỤC TRƯỞNG CỤC CẢNH SÁT", font=font(8, bold=True), fill=(30, 30, 40))
    _stamp_and_signature(d, rng, (70, 160), 28)
    for i, label in enumerate(("Ngón trỏ trái", "Ngón trỏ phải")):
        x0 = 196 + i * 72
        d.text((x0, 18), label, font=font(8), fill=(30, 30, 40))
        _fingerprint(d, (x0, 32, x0 + 64, 112), rng)
    return img


def cmnd_front(rng):
    img = _background(CARD_SIZE, rng, (200, 228, 218), (150, 200, 185), (215, 235, 205))
    d = ImageDraw.Draw(img)
    _emblem(d, (44, 62), 30)
    _header(d, 9, rng, 100, 10, colour=(200, 40, 40))
    d.text((104, 40), "GIẤY CHỨNG MINH NHÂN DÂN", font=font(13, bold=True), fill=_jitter(rng, (190, 40, 40), 15))
    d.text((150, 60), "SỐ " + _digits(rng, 9), font=font(16, bold=True), fill=_jitter(rng, (200, 30, 30), 15))
    _photo(img, (16, 104, 76, 184), rng)
    y = _text_lines(d, rng, 96, 84, 240, [("Họ tên ", _name(rng)), ("Sinh ngày ", _date(rng)),
                                          ("Nguyên quán ", rng.choice(_PLACES)),
                                          ("Nơi ĐKHK thường trú ", rng.choice(_PLACES))], size=10, gap=8)
    d.line([(96, y + 2), (330, y + 2)], fill=(100, 120, 110), width=1)
    return img


def cmnd_back(rng):
    img = _background(CARD_SIZE, rng, (205, 228, 220), (160, 205, 190))
    d = ImageDraw.Draw(img)
    d.text((16, 10), "Dân tộc: Kinh   Tôn giáo: Không", font=font(9), fill=(30, 30, 40))
    d.text((16, 28), "DẤU VẾT RIÊNG VÀ DỊ HÌNH", font=font(10, bold=True), fill=(30, 30, 40))
    for i, label in enumerate(("NGÓN TRỎ TRÁI", "NGÓN TRỎ PHẢI")):
        x0 = 16 + i * 84
        d.text((x0, 88), label, font=font(8, bold=True), fill=(30, 30, 40))
        _fingerprint(d, (x0, 100, x0 + 74, 200), rng)
    d.text((190, 60), "Ngày " + _date(rng), font=font(9), fill=(30, 30, 40))
    d.text((190, 78), "GIÁM ĐỐC CA", font=font(10, bold=True), fill=(30, 30, 40))
    _stamp_and_signature(d, rng, (250, 140), 34)
    return img


def chip_front(rng):
    img = _background(CARD_SIZE, rng, (215, 228, 245), (175, 195, 230), (240, 225, 225))
    d = ImageDraw.Draw(img)
    for r in range(30, 200, 14):  # the drum-pattern rings
        d.ellipse([172 - r, 120 - r * 0.6, 172 + r, 120 + r * 0.6], outline=(190, 205, 235), width=1)
    _emblem(d, (34, 34), 21)
    _header(d, 9, rng, 62, 10, colour=(30, 40, 110))
    d.text((88, 42), "CĂN CƯỚC CÔNG DÂN", font=font(14, bold=True), fill=_jitter(rng, (200, 30, 40), 15))
    _qr(d, (276, 8, 334, 66), rng)
    _photo(img, (12, 74, 90, 178), rng)
    _text_lines(d, rng, 100, 64, 170, [("Số định danh cá nhân:", _digits(rng, 12)), ("Họ, chữ đệm và tên:", ""),
                                       ("", _name(rng)), ("Ngày sinh:", _date(rng)), ("Quốc tịch:", "Việt Nam"),
                                       ("Nơi cư trú:", rng.choice(_PLACES))], size=9, gap=6)
    return img


def chip_back(rng):
    img = _background(CARD_SIZE, rng, (232, 236, 244), (210, 215, 232))
    d = ImageDraw.Draw(img)
    _chip(d, (262, 20, 318, 64))
    for i in range(2):
        _fingerprint(d, (14 + i * 64, 12, 70 + i * 64, 80), rng)
    d.text((150, 20), "Đặc điểm nhân dạng:", font=font(9), fill=(30, 30, 40))
    d.text((150, 76), "Ngày " + _date(rng), font=font(8), fill=(30, 30, 40))
    _stamp_and_signature(d, rng, (200, 112), 20)
    d.rectangle([0, 140, CARD_SIZE[0], CARD_SIZE[1]], fill=_jitter(rng, (245, 245, 245), 6))
    name = _ascii(_name(rng)).replace(" ", "<")
    _mrz(d, rng, 10, 146, ["IDVNM" + _digits(rng, 10) + _digits(rng, 12) + "<<" + _digits(rng, 1),
                           _digits(rng, 7) + "M" + _digits(rng, 7) + "VNM<<<<<<<<<<<" + _digits(rng, 1),
                           (name + "<" * 30)[:30]])
    return img


def passport(rng):
    img = _background(PASSPORT_SIZE, rng, (238, 220, 230), (215, 185, 205), (225, 230, 240))
    d = ImageDraw.Draw(img)
    _emblem(d, (28, 28), 16)
    d.text((54, 10), "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM", font=font(9, bold=True), fill=(120, 30, 60))
    d.text((54, 24), "HỘ CHIẾU / PASSPORT", font=font(13, bold=True), fill=(120, 30, 60))
    _photo(img, (12, 52, 102, 168), rng)
    _text_lines(d, rng, 112, 50, 220, [("Loại/Type: P   Mã số/Code: VNM", ""), ("Số hộ chiếu/No.:", "C" + _digits(rng, 7)),
                                       ("Họ và tên/Full name:", ""), ("", _name(rng)), ("Ngày sinh/Date of birth:", _date(rng)),
                                       ("Nơi sinh/Place of birth:", rng.choice(_PLACES)),
                                       ("Ngày hết hạn/Date of expiry:", _date(rng))], size=9, gap=4)
    d.rectangle([0, 180, PASSPORT_SIZE[0], PASSPORT_SIZE[1]], fill=_jitter(rng, (246, 242, 244), 6))
    name = _ascii(_name(rng)).replace(" ", "<")
    _mrz(d, rng, 8, 188, [("P<VNM" + name + "<" * 40)[:40],
                          "C" + _digits(rng, 7) + "<" + _digits(rng, 1) + "VNM" + _digits(rng, 7) + "F" + _digits(rng, 7)
                          + "<" * 14])
    return img


DRAW = {("CCCD", "front"): cccd_front, ("CCCD", "back"): cccd_back, ("CMND", "front"): cmnd_front,
        ("CMND", "back"): cmnd_back, ("CHIP", "front"): chip_front, ("CHIP", "back"): chip_back,
        ("PASSPORT", "front"): passport}


def draw_document(kind, side, rng):
    """An RGB image of one document side."""
    return DRAW[(kind, side)](rng)


if __name__ == "__main__":
    import sys

    rng = np.random.default_rng(int(sys.argv[1]) if len(sys.argv) > 1 else 0)
    sheet = Image.new("RGB", (344 * 2 + 30, 250 * 4 + 50), (90, 90, 90))
    for i, (k, s) in enumerate(DRAW):
        sheet.paste(draw_document(k, s, rng), (10 + (i % 2) * 354, 10 + (i // 2) * 260))
    sheet.save("/tmp/card_templates.png")
    print("wrote /tmp/card_templates.png")
