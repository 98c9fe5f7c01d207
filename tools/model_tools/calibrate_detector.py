#!/usr/bin/python3
"""Fits the box-size calibration of the wrapped short-range detector.

On the oval guide-frame crop a face fills much of the detector's input, and there the
short-range model draws its box smaller than the face: about 0.83 of the box it draws for
the same face on a loose window. The wrapper corrects the two size regressors with
    size' = a * size + b * size * size / 256      (sizes in 256-pixel units)
which the model file computes with a MUL and an ADD (convert_short_range.py). This tool
finds a and b: for every training and validation face (never the test set's), the box the
original model gives on a loose upright window around the face (face about 35 % of the
window) is the reference; the same face is then cut as the oval would cut it, its box
spanning 20 to 90 % of the crop's width, resized to 256 x 256 with nearest-neighbour
sampling as the library does, and the least-squares fit maps the crop's sizes onto the
reference's.

    calibrate_detector.py SHORT_RANGE.tflite      (prints a and b for width and height)
    calibrate_detector.py SHORT_RANGE.tflite --zoom      (the same for the two-view wrapper)
    calibrate_detector.py SHORT_RANGE.tflite --check WRAPPED.tflite
                          (a wrapped file's boxes against the reference, and the size rule)
"""

import argparse
import tempfile

import numpy as np
import torch
from PIL import Image

import face_data
import synth
from convert_short_range import decode, wrap
from tflite_reader import read_tflite, run_reference

OVAL_ASPECT = 390 / 498  # the default screen's oval crop, width / height


def _best(graph, rgb256, wrapped=False):
    """The highest-scoring decoded detection (256-pixel units, rows of decode) or None: of the
    original on the 2 x 2-averaged input, or of a wrapped file on the input itself."""
    x = ((np.asarray(rgb256, np.float32) - 127.5) / 127.5)[None]
    if wrapped:
        regressors, scores = run_reference(graph, x)
    else:
        regressors, scores = run_reference(graph, x.reshape(1, 128, 2, 128, 2, 3).mean(axis=(2, 4)))
    found = decode(regressors[0], scores[0], units=256 if wrapped else 128, threshold=0.5)
    if not found:
        return None
    p = scores[0].reshape(896)
    return found[max(found, key=lambda k: p[k])]


def _window(face, size_frac, aspect, shift=(0.0, 0.0)):
    """A crop of `aspect` around the face, its box spanning `size_frac` of the width; the
    crop's rectangle in photo pixels and the crop resized to 256 x 256 (nearest)."""
    path, box, _, _ = face
    ext, m = face_data._extended_photo(path)
    fw = box[2] - box[0]
    cw = fw / size_frac
    ch = cw / aspect
    cx = (box[0] + box[2]) / 2 + shift[0] * cw
    cy = (box[1] + box[3]) / 2 + shift[1] * ch
    rect = (cx - cw / 2, cy - ch / 2, cx + cw / 2, cy + ch / 2)
    crop = ext.crop(tuple(int(round(v + m)) for v in rect))
    return rect, synth.nearest_resize(crop, 256, 256)


def samples(graph, faces, sizes, crops=None):
    """(face width, crop box width, height, reference width, height) per oval crop; the crop's
    box comes from `crops` (a wrapped graph) when given, else from the original."""
    rows = []
    for face in faces:
        rect, img = _window(face, 0.35, 1.0)
        ref = _best(graph, img)
        if ref is None:
            continue
        ref_w = (ref[2] - ref[0]) * (rect[2] - rect[0])
        ref_h = (ref[3] - ref[1]) * (rect[3] - rect[1])
        for frac in sizes:
            for shift in ((0, 0), (0.05, -0.05), (-0.05, 0.05)):
                rect, img = _window(face, frac, OVAL_ASPECT, shift)
                got = _best(crops, img, wrapped=True) if crops else _best(graph, img)
                if got is None:
                    continue
                w = (got[2] - got[0]) * 256
                h = (got[3] - got[1]) * 256
                want_w = ref_w / (rect[2] - rect[0]) * 256
                want_h = ref_h / (rect[3] - rect[1]) * 256
                rows.append((frac, w, h, want_w, want_h))
    return np.array(rows)


def fit(size, want):
    a = np.stack([size, size * size / 256], axis=1)
    return np.linalg.lstsq(a, want, rcond=None)[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("short_range")
    parser.add_argument("--zoom", action="store_true", help="fit the two-view wrapper's boxes")
    parser.add_argument("--check", metavar="WRAPPED", help="measure a wrapped file's boxes instead of fitting")
    args = parser.parse_args()
    torch.set_num_threads(4)  # a shared machine: more threads only wait on each other
    graph = read_tflite(args.short_range)
    faces = face_data.locate_faces(args.short_range, "train") + face_data.locate_faces(args.short_range, "validation")
    sizes = [0.2, 0.25, 0.35, 0.45, 0.57, 0.7, 0.8, 0.9]
    if args.check:
        _report(samples(graph, faces, sizes, read_tflite(args.check)), sizes)
        return
    crops = None
    if args.zoom:  # the wrapper without its size calibration and score offset
        with tempfile.NamedTemporaryFile(suffix=".tflite") as f:
            f.write(wrap(graph, score_offset=0, zoom=True, calibration=None))
            f.flush()
            crops = read_tflite(f.name)
    rows = samples(graph, faces, sizes, crops)
    cw, ch = fit(rows[:, 1], rows[:, 3]), fit(rows[:, 2], rows[:, 4])
    print(f"width: a {cw[0]:.4f} b {cw[1]:.4f}; height: a {ch[0]:.4f} b {ch[1]:.4f} ({len(rows)} crops, {len(faces)} faces)")
    print("| face width | crops | width / reference before | after | height / reference before | after |")
    print("|---|---|---|---|---|---|")
    for frac in sizes:
        r = rows[rows[:, 0] == frac]
        if not len(r):
            continue
        w2 = cw[0] * r[:, 1] + cw[1] * r[:, 1] ** 2 / 256
        h2 = ch[0] * r[:, 2] + ch[1] * r[:, 2] ** 2 / 256
        print(f"| {frac:.0%} | {len(r)} | {np.median(r[:, 1] / r[:, 3]):.3f} | {np.median(w2 / r[:, 3]):.3f} | "
              f"{np.median(r[:, 2] / r[:, 4]):.3f} | {np.median(h2 / r[:, 4]):.3f} |")


def _report(rows, sizes):
    """The wrapped file's boxes over the reference's, and how often the size rule passes."""
    print(f"{len(rows)} crops")
    print("| face width | crops | width / reference | height / reference | box area >= 0.25 |")
    print("|---|---|---|---|---|")
    for frac in sizes:
        r = rows[rows[:, 0] == frac]
        if len(r):
            passes = np.mean(r[:, 1] * r[:, 2] / 256 / 256 >= 0.25)
            print(f"| {frac:.0%} | {len(r)} | {np.median(r[:, 1] / r[:, 3]):.3f} | {np.median(r[:, 2] / r[:, 4]):.3f} | "
                  f"{passes:.0%} |")


if __name__ == "__main__":
    main()
