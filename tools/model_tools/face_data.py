#!/usr/bin/python3
"""Generates the face liveness classifier's data: guide-frame crops of real faces, clean
(VALID) or with a synthetic hand (HAND), face mask (MASK), sunglasses (SUNGLASSES) or
another object (COVER) over them, at the model's input size.

    face_data.py BLAZEFACE.json OUT.npz --per-class 600 --seed 1 [--identities train|heldout]

Faces come from photos that Debian packages ship: scikit-image's astronaut and cameraman and
its 25 x 25 Labeled Faces in the Wild subset, and the portraits listed below from OpenCV's
documentation (package opencv-doc, unpacked with `dpkg-deb -x` at /tmp/ocvdoc). The BlazeFace detector (its TFJS graph,
run by blazeface_reference.py) places the face box and landmarks on the larger photos.
Identities are split: a fixed fifth of them never appears in the training set.
"""

import argparse
import math
import os
from multiprocessing import Pool

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import synth

CLASSES = ["VALID", "HAND", "MASK", "SUNGLASSES", "COVER"]
INPUT_W, INPUT_H = 96, 112
OPENCV_DOC = "/tmp/ocvdoc/usr/share/doc/opencv-doc"
# Photos of OpenCV's documentation with unmarked real faces (no drawn landmarks or circles,
# no paintings or edge maps).
OPENCV_PORTRAITS = ["examples/data/left06.jpg"] + ["opencv4/html/" + n for n in (
    "06.jpg", "12.jpg", "227943776_1.jpg", "230501201_1.jpg", "inpaint_basics.jpg")]
# Landmarks of a tight frontal crop (eyes, nose, mouth, ears) for the LFW subset.
TIGHT_LANDMARKS = [(0.32, 0.4), (0.68, 0.4), (0.5, 0.6), (0.5, 0.78), (0.04, 0.45), (0.96, 0.45)]

_faces = None


def _load_faces(graph_json):
    """Every usable face as (RGB array, box (x0, y0, x1, y1) in pixels, 6 landmarks in pixels)."""
    from blazeface_reference import BlazeFaceReference, faces

    reference = BlazeFaceReference(graph_json)
    found = []
    photos = [synth.SKIMAGE_DATA + n for n in ("astronaut.png", "camera.png")]
    photos += [OPENCV_DOC + "/" + p for p in OPENCV_PORTRAITS]
    for path in photos:
        try:
            rgb = np.asarray(Image.open(path).convert("RGB"))
        except OSError:
            continue
        h, w = rgb.shape[:2]
        s = min(h, w)
        if s < 160:
            continue
        for y, x in sorted({(0, 0), (h - s, w - s), ((h - s) // 2, (w - s) // 2)}):
            for face in faces(reference, rgb[y:y + s, x:x + s], 0.8):
                x0, y0, x1, y1 = (v * s for v in face["box"])
                if x1 - x0 < 48:
                    continue
                box = (x0 + x, y0 + y, x1 + x, y1 + y)
                if any(_overlaps(box, f[1]) for f in found if f[3] == path):
                    continue
                marks = [(lx * s + x, ly * s + y) for lx, ly in face["landmarks"]]
                found.append((rgb, box, marks, path))
    lfw = np.load(synth.SKIMAGE_DATA + "lfw_subset.npy")[:100]
    for i, face in enumerate(lfw):
        grey = (face * 255).astype(np.uint8)
        big = np.asarray(Image.fromarray(grey).resize((100, 100), Image.BICUBIC).convert("RGB"))
        marks = [(100 * lx, 100 * ly) for lx, ly in TIGHT_LANDMARKS]
        found.append((big, (0, 0, 100, 100), marks, f"lfw_subset[{i}]"))
    return found


def _overlaps(a, b):
    return not (a[2] < b[0] or b[2] < a[0] or a[3] < b[1] or b[3] < a[1])


def _split(faces, identities):
    """Every fifth face (astronaut and cameraman among the training ones) is held out."""
    keep = [f for i, f in enumerate(faces) if (i % 5 == 4) == (identities == "heldout")]
    return keep


def _scene(rng, face):
    """Crops the photo around the face so that the face box covers 25 to 60 % of the crop."""
    rgb, box, marks, _ = face
    fx0, fy0, fx1, fy1 = box
    fw, fh = fx1 - fx0, fy1 - fy0
    area = rng.uniform(0.28, 0.6)
    cw = math.sqrt(fw * fh / area * INPUT_W / INPUT_H)
    ch = cw * INPUT_H / INPUT_W
    cx = (fx0 + fx1) / 2 + rng.uniform(-0.12, 0.12) * cw
    cy = (fy0 + fy1) / 2 + rng.uniform(-0.1, 0.1) * ch
    angle = rng.uniform(-12, 12)
    # Only the square around the crop that any rotation can reach, on a random surface where
    # it runs past the photo.
    r = int(math.hypot(cw, ch) / 2) + 2
    region = synth.background(rng, (2 * r, 2 * r))
    region.paste(Image.fromarray(rgb), (int(r - cx), int(r - cy)))
    rotated = region.rotate(angle, resample=Image.BILINEAR, center=(r, r))
    scale = 224 / cw
    crop = rotated.crop((int(r - cw / 2), int(r - ch / 2), int(r + cw / 2), int(r + ch / 2)))
    crop = crop.resize((224, int(224 * INPUT_H / INPUT_W)), Image.BILINEAR)
    a = math.radians(-angle)

    def place(p):
        dx, dy = p[0] - cx, p[1] - cy
        rx, ry = dx * math.cos(a) - dy * math.sin(a), dx * math.sin(a) + dy * math.cos(a)
        return ((rx + cw / 2) * scale, (ry + ch / 2) * scale)

    corners = [place(p) for p in ((fx0, fy0), (fx1, fy0), (fx1, fy1), (fx0, fy1))]
    xs, ys = [p[0] for p in corners], [p[1] for p in corners]
    new_box = (min(xs), min(ys), max(xs), max(ys))
    if rng.random() < 0.5:  # a mirrored photo is as real a face as the original
        crop = crop.transpose(Image.FLIP_LEFT_RIGHT)
        wdt = crop.width
        new_box = (wdt - new_box[2], new_box[1], wdt - new_box[0], new_box[3])
        m = [place(p) for p in marks]
        m = [(wdt - x, y) for x, y in m]
        m = [m[1], m[0], m[2], m[3], m[5], m[4]]
    else:
        m = [place(p) for p in marks]
    if rng.random() < 0.7 and np.array_equal(rgb[..., 0], rgb[..., 1]):  # a grey photo in skin tones
        tone = np.array(synth.SKIN_TONES[rng.integers(0, len(synth.SKIN_TONES))], np.float32) / 200.0
        crop = Image.fromarray(np.clip(np.asarray(crop, np.float32) * tone, 0, 255).astype(np.uint8))
    return crop, new_box, m


def _eye_line(m):
    return (m[0][1] + m[1][1]) / 2


def _add_hand(img, rng, box, m):
    w, h = img.size
    fx0, fy0, fx1, fy1 = box
    fw = fx1 - fx0
    target = [m[3], m[2], m[0], m[1], ((m[0][0] + m[3][0]) / 2, (m[0][1] + m[3][1]) / 2)][rng.integers(0, 5)]
    edge = rng.integers(0, 3)
    anchor = [(target[0] + rng.uniform(-0.3, 0.3) * w, h + 10), (-10, target[1] + rng.uniform(0, 0.4) * h),
              (w + 10, target[1] + rng.uniform(0, 0.4) * h)][edge]
    direction = math.atan2(target[1] - anchor[1], target[0] - anchor[0])
    length = math.dist(anchor, target) * rng.uniform(1.0, 1.3)
    mask = synth.hand_mask(img.size, rng, anchor, direction, length, fw * rng.uniform(0.6, 0.9))
    return synth.paint_hand(img, mask, rng)


def _add_mask(img, rng, box, m):
    fx0, fy0, fx1, fy1 = box
    fw, fh = fx1 - fx0, fy1 - fy0
    eye_y = _eye_line(m)
    top = eye_y + (m[2][1] - eye_y) * rng.uniform(0.3, 0.6)
    bottom = fy1 + fh * rng.uniform(0.0, 0.12)
    left, right = fx0 - fw * rng.uniform(0.0, 0.08), fx1 + fw * rng.uniform(0.0, 0.08)
    cx = m[2][0]
    colour = [(170, 205, 230), (240, 240, 240), (35, 35, 40), (230, 180, 200), (120, 170, 210)][rng.integers(0, 5)]
    colour = tuple(int(np.clip(c + rng.integers(-15, 16), 0, 255)) for c in colour)
    d = ImageDraw.Draw(img)
    poly = [(left, top + fh * 0.08), (cx, top - fh * 0.04), (right, top + fh * 0.08), (right - fw * 0.08, bottom - fh * 0.1),
            (cx, bottom), (left + fw * 0.08, bottom - fh * 0.1)]
    layer = Image.new("L", img.size, 0)
    ImageDraw.Draw(layer).polygon(poly, fill=255)
    shade = np.asarray(img, np.float32) * 0 + np.array(colour, np.float32)
    yy = np.mgrid[0:img.height, 0:img.width][0].astype(np.float32)
    shade *= (0.9 + 0.15 * np.sin((yy - top) / max(fh * 0.07, 1)))[..., None]  # pleats
    img.paste(Image.fromarray(np.clip(shade, 0, 255).astype(np.uint8)), (0, 0), layer.filter(ImageFilter.GaussianBlur(0.7)))
    strap = tuple(max(0, c - 30) for c in colour)
    for ear, side in ((m[4], left), (m[5], right)):
        d.line([(side, top + fh * 0.1), ear], fill=strap, width=2)
        d.line([(side, bottom - fh * 0.15), (ear[0], ear[1] + fh * 0.12)], fill=strap, width=2)
    return img


def _add_sunglasses(img, rng, box, m):
    fx0, _, fx1, fy1 = box
    fw = fx1 - fx0
    d = ImageDraw.Draw(img)
    lens_w = fw * rng.uniform(0.28, 0.38)
    lens_h = lens_w * rng.uniform(0.6, 0.85)
    tone = int(rng.integers(10, 60))
    tint = (tone, tone + int(rng.integers(0, 20)), tone + int(rng.integers(0, 25)))
    frame = tuple(int(c) for c in rng.integers(0, 90, 3))
    round_lens = rng.random() < 0.4
    for eye in m[:2]:
        rect = [eye[0] - lens_w / 2, eye[1] - lens_h / 2, eye[0] + lens_w / 2, eye[1] + lens_h / 2]
        if round_lens:
            d.ellipse(rect, fill=tint, outline=frame, width=2)
        else:
            d.rounded_rectangle(rect, radius=lens_h * 0.3, fill=tint, outline=frame, width=2)
        d.line([(rect[0] + lens_w * 0.2, rect[1] + lens_h * 0.3), (rect[0] + lens_w * 0.45, rect[1] + lens_h * 0.15)],
               fill=(tone + 70,) * 3, width=2)  # a reflection
    d.line([(m[0][0] + lens_w / 2, m[0][1]), (m[1][0] - lens_w / 2, m[1][1])], fill=frame, width=3)
    d.line([(m[0][0] - lens_w / 2, m[0][1]), m[4]], fill=frame, width=3)
    d.line([(m[1][0] + lens_w / 2, m[1][1]), m[5]], fill=frame, width=3)
    return img


def _add_cover(img, rng, box, m):
    """A phone, a sheet of paper, a cup, a scarf or a book held over part of the face."""
    fx0, fy0, fx1, fy1 = box
    fw, fh = fx1 - fx0, fy1 - fy0
    kind = rng.integers(0, 4)
    ow, oh = fw * rng.uniform(0.5, 1.1), fh * rng.uniform(0.4, 0.9)
    if kind == 3:  # a scarf across the lower face
        ow, oh = fw * 1.5, fh * rng.uniform(0.35, 0.55)
        cx, cy = m[2][0], fy1 - oh * 0.3
    else:
        target = [m[3], m[2], m[0], m[1], ((m[0][0] + m[1][0]) / 2, _eye_line(m))][rng.integers(0, 5)]
        cx, cy = target[0] + rng.uniform(-0.15, 0.15) * fw, target[1] + rng.uniform(-0.15, 0.15) * fh
    patch = synth.background(rng, (max(2, int(ow)), max(2, int(oh))))
    if kind == 0:
        patch = Image.new("RGB", patch.size, tuple(int(c) for c in rng.integers(0, 70, 3)))
    layer = Image.new("L", patch.size, 0)
    if kind == 2:
        ImageDraw.Draw(layer).ellipse([0, 0, patch.width - 1, patch.height - 1], fill=255)
    else:
        ImageDraw.Draw(layer).rounded_rectangle([0, 0, patch.width - 1, patch.height - 1], radius=int(min(ow, oh) * 0.1),
                                                fill=255)
    angle = rng.uniform(-25, 25)
    patch, layer = patch.rotate(angle, expand=True), layer.rotate(angle, expand=True)
    img.paste(patch, (int(cx - patch.width / 2), int(cy - patch.height / 2)), layer)
    return img


OCCLUDE = {"HAND": _add_hand, "MASK": _add_mask, "SUNGLASSES": _add_sunglasses, "COVER": _add_cover}


def _init(graph_json, identities):
    global _faces
    import torch

    torch.set_num_threads(1)
    _faces = _split(_load_faces(graph_json), identities)


def render(args):
    label, seed = args
    rng = np.random.default_rng(seed)
    photos = [f for f in _faces if not f[3].startswith("lfw")]
    pool = photos if photos and rng.random() < 0.5 else _faces  # the few large photos weigh as much as LFW
    face = pool[rng.integers(0, len(pool))]
    img, box, marks = _scene(rng, face)
    if CLASSES[label] != "VALID":
        img = OCCLUDE[CLASSES[label]](img, rng, box, marks)
    img = synth.camera_look(img, rng, blur=1.0, noise=5.0)
    return synth.nearest_resize(img, INPUT_W, INPUT_H)


def generate(graph_json, per_class, seed, identities, workers=None):
    jobs = [(label, seed * 1_000_003 + label * 100_003 + i) for label in range(len(CLASSES)) for i in range(per_class)]
    with Pool(workers, initializer=_init, initargs=(graph_json, identities)) as pool:
        images = pool.map(render, jobs, chunksize=16)
    return np.stack(images), np.array([j[0] for j in jobs], np.int64)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("graph_json")
    parser.add_argument("output")
    parser.add_argument("--per-class", type=int, default=600)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--identities", choices=["train", "heldout"], default="train")
    parser.add_argument("--workers", type=int, default=None)
    parser.add_argument("--list", action="store_true", help="print the faces found and stop")
    args = parser.parse_args()
    if args.list:
        for _, box, _, path in _load_faces(args.graph_json):
            print(os.path.relpath(path, "/"), [round(v) for v in box])
        return
    x, y = generate(args.graph_json, args.per_class, args.seed, args.identities, args.workers)
    np.savez(args.output, x=x, y=y, names=np.array(CLASSES))
    print(f"wrote {args.output}: {len(y)} samples of {x.shape[1:]} ({args.identities} identities)")


if __name__ == "__main__":
    main()
