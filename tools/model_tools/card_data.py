#!/usr/bin/python3
"""Generates the card classifier's data: guide-frame views of synthetic ID documents in the
26 classes of the card model, at the model's input size.

    card_data.py OUT.npz --per-class 500 --seed 1

Each sample is a scene the size of a guide-frame crop (aspect 1.45 to 1.8): a surface (a
window of a real photo for most background samples and a third of the cards), the
document in perspective, and for the spoiled classes a hand over it, a glare spot on it or
an edge pushed out of the frame; then camera degradations, then the runtime's
nearest-neighbour resize to 160 x 96.
"""

import argparse
import math
from multiprocessing import Pool

import numpy as np
from PIL import Image, ImageDraw

import card_templates
import synth

INPUT_W, INPUT_H = 160, 96

# The card model's output order; each class is (document kind, side, spoil) or background.
CLASSES = [
    ("invalid_background", None, None, "background"),
    ("valid_front_CCCD", "CCCD", "front", None), ("valid_back_CCCD", "CCCD", "back", None),
    ("valid_front_CMND", "CMND", "front", None), ("valid_back_CMND", "CMND", "back", None),
    ("invalid_hand_cover_CCCD_front", "CCCD", "front", "hand"), ("invalid_hand_cover_CCCD_back", "CCCD", "back", "hand"),
    ("invalid_cut_edge_CCCD_front", "CCCD", "front", "cut"), ("invalid_cut_edge_CCCD_back", "CCCD", "back", "cut"),
    ("invalid_spotlight_CCCD_front", "CCCD", "front", "glare"), ("invalid_spotlight_CCCD_back", "CCCD", "back", "glare"),
    ("invalid_hand_cover_CMND_front", "CMND", "front", "hand"), ("invalid_hand_cover_CMND_back", "CMND", "back", "hand"),
    ("invalid_cut_edge_CMND_front", "CMND", "front", "cut"), ("invalid_cut_edge_CMND_back", "CMND", "back", "cut"),
    ("invalid_spotlight_CMND_front", "CMND", "front", "glare"), ("invalid_spotlight_CMND_back", "CMND", "back", "glare"),
    ("valid_front_chip", "CHIP", "front", None), ("valid_back_chip", "CHIP", "back", None),
    ("invalid_spotlight_CHIP_front", "CHIP", "front", "glare"), ("invalid_spotlight_CHIP_back", "CHIP", "back", "glare"),
    ("invalid_hand_cover_CHIP_front", "CHIP", "front", "hand"), ("invalid_hand_cover_CHIP_back", "CHIP", "back", "hand"),
    ("invalid_cut_edge_CHIP_front", "CHIP", "front", "cut"), ("invalid_cut_edge_CHIP_back", "CHIP", "back", "cut"),
    ("valid_PASSPORT", "PASSPORT", "front", None),
]
CLASS_NAMES = [c[0] for c in CLASSES]


def _polygon_area(points):
    return 0.5 * abs(sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1])))


def _corners(rng, doc_size, frame, spoil):
    """Where the document's corners land in the frame (tl, tr, br, bl)."""
    fw, fh = frame
    dw, dh = doc_size
    for _ in range(5000):
        if spoil == "cut":
            width = fw * rng.uniform(0.75, 1.05)
        else:
            width = fw * rng.uniform(0.72, 0.95)
        height = width * dh / dw
        if spoil != "cut" and height > fh * 0.96:
            width *= fh * 0.96 / height
            height = fh * 0.96
        angle = math.radians(rng.uniform(-5, 5))
        cx, cy = fw / 2 + rng.uniform(-0.08, 0.08) * fw, fh / 2 + rng.uniform(-0.08, 0.08) * fh
        if spoil == "cut":
            edge = rng.integers(0, 4)
            push = rng.uniform(0.15, 0.4)
            if edge == 0:
                cx -= (fw - width) / 2 + width * push
            elif edge == 1:
                cx += (fw - width) / 2 + width * push
            elif edge == 2:
                cy -= (fh - height) / 2 + height * push
            else:
                cy += (fh - height) / 2 + height * push
        pts = []
        for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            x, y = sx * width / 2, sy * height / 2
            x, y = x * math.cos(angle) - y * math.sin(angle), x * math.sin(angle) + y * math.cos(angle)
            j = 0.035 * width
            pts.append((cx + x + rng.uniform(-j, j), cy + y + rng.uniform(-j, j)))
        inside = all(2 <= x <= fw - 2 and 2 <= y <= fh - 2 for x, y in pts)
        if spoil == "cut":
            kept = _clipped_area(pts, fw, fh) / _polygon_area(pts)
            if not inside and 0.55 <= kept <= 0.88:
                return pts
        elif inside:
            return pts
    raise RuntimeError("no placement found")


def _clipped_area(points, fw, fh):
    def clip(poly, inside, cross):
        out = []
        for a, b in zip(poly, poly[1:] + poly[:1]):
            if inside(b):
                if not inside(a):
                    out.append(cross(a, b))
                out.append(b)
            elif inside(a):
                out.append(cross(a, b))
        return out

    def at_x(x):
        return lambda a, b: (x, a[1] + (b[1] - a[1]) * (x - a[0]) / (b[0] - a[0]))

    def at_y(y):
        return lambda a, b: (a[0] + (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]), y)

    poly = list(points)
    for inside, cross in ((lambda p: p[0] >= 0, at_x(0)), (lambda p: p[0] <= fw, at_x(fw)),
                          (lambda p: p[1] >= 0, at_y(0)), (lambda p: p[1] <= fh, at_y(fh))):
        poly = clip(poly, inside, cross)
        if not poly:
            return 0.0
    return _polygon_area(poly)


def _add_hand(scene, rng, card_mask, corners):
    """A hand reaching over the document from outside it, covering 12 to 40 % of it."""
    fw, fh = scene.size
    card_area = card_mask.sum()
    cx = sum(p[0] for p in corners) / 4
    cy = sum(p[1] for p in corners) / 4
    card_w = math.dist(corners[0], corners[1])
    for _ in range(60):
        edge = rng.integers(0, 4)
        t = rng.uniform(0.15, 0.85)
        anchor = [(t * fw, fh + 10), (t * fw, -10), (-10, t * fh), (fw + 10, t * fh)][edge]
        target = (cx + rng.uniform(-0.3, 0.3) * card_w, cy + rng.uniform(-0.2, 0.2) * card_w * 0.6)
        direction = math.atan2(target[1] - anchor[1], target[0] - anchor[0])
        length = math.dist(anchor, target) * rng.uniform(0.8, 1.15)
        mask = synth.hand_mask(scene.size, rng, anchor, direction, length, card_w * rng.uniform(0.3, 0.45))
        covered = (np.asarray(mask) > 127)[card_mask].sum() / card_area
        if 0.12 <= covered <= 0.4:
            return synth.paint_hand(scene, mask, rng)
    return synth.paint_hand(scene, mask, rng)


def _add_glare(scene, rng, corners):
    """A specular highlight that washes out a patch of the document."""
    a = np.asarray(scene, np.float32)
    h, w = a.shape[:2]
    u, v = rng.uniform(0.15, 0.85), rng.uniform(0.2, 0.8)
    top = (corners[0][0] * (1 - u) + corners[1][0] * u, corners[0][1] * (1 - u) + corners[1][1] * u)
    bottom = (corners[3][0] * (1 - u) + corners[2][0] * u, corners[3][1] * (1 - u) + corners[2][1] * u)
    gx, gy = top[0] * (1 - v) + bottom[0] * v, top[1] * (1 - v) + bottom[1] * v
    card_w = math.dist(corners[0], corners[1])
    sx = card_w * rng.uniform(0.09, 0.22)
    sy = sx * rng.uniform(0.5, 1.3)
    angle = rng.uniform(0, math.pi)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    dx, dy = xx - gx, yy - gy
    rx = dx * math.cos(angle) + dy * math.sin(angle)
    ry = -dx * math.sin(angle) + dy * math.cos(angle)
    strength = np.clip(rng.uniform(1.6, 3.0) * np.exp(-0.5 * ((rx / sx) ** 2 + (ry / sy) ** 2)), 0, 1)[..., None]
    tint = np.array([255, 255, rng.uniform(225, 255)], np.float32)
    a = a + (tint - a) * strength
    return Image.fromarray(np.clip(a, 0, 255).astype(np.uint8))


def _clutter(scene, rng):
    """Things that are not an ID document: paper with print, a phone, a bare hand."""
    fw, fh = scene.size
    d = ImageDraw.Draw(scene)
    kind = rng.integers(0, 4)
    if kind == 0:
        x0, y0 = rng.uniform(-0.2, 0.5) * fw, rng.uniform(-0.2, 0.5) * fh
        x1, y1 = x0 + rng.uniform(0.3, 0.9) * fw, y0 + rng.uniform(0.4, 1.0) * fh
        d.rectangle([x0, y0, x1, y1], fill=tuple(int(c) for c in rng.integers(200, 256, 3)))
        for y in np.arange(y0 + 8, y1 - 6, rng.uniform(7, 14)):
            d.line([(x0 + 8, y), (x0 + 8 + rng.uniform(0.3, 1) * (x1 - x0 - 16), y)], fill=(40, 40, 40), width=2)
    elif kind == 1:
        x0, y0 = rng.uniform(0, 0.6) * fw, rng.uniform(0, 0.5) * fh
        d.rounded_rectangle([x0, y0, x0 + rng.uniform(0.2, 0.35) * fw, y0 + rng.uniform(0.5, 0.9) * fh], radius=8,
                            fill=tuple(int(c) for c in rng.integers(0, 80, 3)))
    elif kind == 2:
        anchor = (rng.uniform(0.2, 0.8) * fw, fh + 10)
        mask = synth.hand_mask(scene.size, rng, anchor, -math.pi / 2 + rng.uniform(-0.5, 0.5), fh * rng.uniform(0.5, 0.9),
                               fw * rng.uniform(0.2, 0.35))
        synth.paint_hand(scene, mask, rng)
    return scene


def render(args):
    """One sample: (class index, seed) -> uint8 array INPUT_H x INPUT_W x 3."""
    label, seed = args
    rng = np.random.default_rng(seed)
    frame_w = int(rng.integers(260, 361))
    frame = (frame_w, int(frame_w / rng.uniform(1.45, 1.8)))
    _, kind, side, spoil = CLASSES[label]
    # Real photos: most background samples, and the surface under a third of the cards.
    real = rng.random() < (0.7 if spoil == "background" else 0.33)
    scene = synth.photo_window(rng, frame, synth.real_photos(people=True)) if real else synth.background(rng, frame)
    if spoil == "background":
        if rng.random() < (0.3 if real else 0.6):
            scene = _clutter(scene, rng)
    else:
        doc = card_templates.draw_document(kind, side, rng)
        corners = _corners(rng, doc.size, frame, spoil)
        card_mask = synth.warp_onto(scene, synth.rounded_rgba(doc, 12 if kind != "PASSPORT" else 4), corners)
        if spoil == "hand":
            scene = _add_hand(scene, rng, card_mask, corners)
        elif spoil == "glare":
            scene = _add_glare(scene, rng, corners)
    scene = synth.camera_look(scene, rng)
    scene = _grey_or_pale(scene, rng)
    return synth.nearest_resize(scene, INPUT_W, INPUT_H)


def _grey_or_pale(scene, rng):
    """Grey-scale and pale (washed-out, low-contrast) captures of every class alike, so that
    neither look tells a card from a background."""
    a = np.asarray(scene, np.float32)
    if rng.random() < 0.15:
        a = np.repeat(a.mean(axis=2, keepdims=True), 3, axis=2)
    if rng.random() < 0.15:
        keep = rng.uniform(0.3, 0.7)
        a = a * keep + rng.uniform(150, 250) * (1 - keep)
    return Image.fromarray(np.clip(a, 0, 255).astype(np.uint8))


def generate(per_class, seed, workers=None):
    jobs = [(label, seed * 1_000_003 + label * 100_003 + i) for label in range(len(CLASSES)) for i in range(per_class)]
    with Pool(workers) as pool:
        images = pool.map(render, jobs, chunksize=16)
    return np.stack(images), np.array([j[0] for j in jobs], np.int64)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("output")
    parser.add_argument("--per-class", type=int, default=500)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--workers", type=int, default=None)
    args = parser.parse_args()
    x, y = generate(args.per_class, args.seed, args.workers)
    np.savez(args.output, x=x, y=y, names=np.array(CLASS_NAMES))
    print(f"wrote {args.output}: {len(y)} samples of {x.shape[1:]}")


if __name__ == "__main__":
    main()
