#!/usr/bin/python3
"""Wraps MediaPipe's BlazeFace short-range (front-camera) detector into the library's
detector layout.

The short-range model takes 128 x 128 and has the same 896-anchor grid as the library's
256 x 256 layout (16 x 16 cells with 2 anchors, then 8 x 8 with 6, at the same centres);
only its box regressors count in 128-pixel units. The wrapped model therefore
  - takes float32 [1, 256, 256, 3] and first halves it with a 2 x 2 average pool,
  - runs the original graph (its float16 constants widened to float32),
  - multiplies the regressors by 2,
  - calibrates the box size (SIZE_CALIBRATION, fitted by calibrate_detector.py),
  - shifts the raw scores by SCORE_OFFSET,
so output 0 is [1, 896, 16] regressors in 256-pixel units and output 1 the [1, 896, 1] raw
scores, and the library's decoding applies unchanged.

    convert_short_range.py PACKAGE_DIR/face_detection_short_range.tflite OUT.tflite
    convert_short_range.py ORIGINAL.tflite WRAPPED.tflite --check IMAGE...

--check runs the original (PyTorch, tflite_reader.run_reference) on the 2 x 2-averaged
256 x 256 image and the wrapped file the same way on the full image, and prints the largest
difference of the decoded boxes and landmarks; with --cli it also compares the faces that
the library's runtime finds with the wrapped file (`ekyc-sdk detect` on the same 256 x 256
image) to the original's faces after the library's suppression.
"""

import json
import os
import subprocess
import tempfile

import argparse

import numpy as np

from tflite_reader import read_tflite, run_reference
from tflite_writer import Graph, Op, Pad

INPUT_SHAPE = [1, 256, 256, 3]
REGRESSOR_SCALE = 2.0  # 256-pixel units from 128-pixel ones
# Box size calibration (calibrate_detector.py): the width and height regressors s (256-pixel
# units) become a * s + b * s * s / 256, so a face that fills the oval crop gets the box the
# same model draws for it on a loose window, on the default 390 x 844 screen's oval (the crop's
# aspect decides how much the square input stretches the face). (a, b) for width, then
# height: the least-squares fit times 1.04, so that a face filling 57 % of the oval's width
# clears the size rule's quarter of the crop's area with a little room (boxes within 5 % of
# the loose window's).
SIZE_CALIBRATION = ((1.1794 * 1.04, -0.0321 * 1.04), (0.9237 * 1.04, -0.0253 * 1.04))
# Score calibration: MediaPipe runs this model from a 0.5 face probability; the library keeps
# faces from 0.8, which drops many real faces in the oval crop's low-resolution or dim
# captures (their best score 0.6 to 0.8). SCORE_OFFSET is added to the raw score (the logit),
# so the library's 0.8 keeps what the original scores from sigmoid(logit(0.8) - 0.4) = 0.73.
# Chosen on the validation people: faces missed in clean oval crops 10 of 240 -> 1, windows
# of photos without a face detected as one 0 of 372 -> 1 (0.7 would give 10, 1.39 42).
SCORE_OFFSET = 0.4


def calibration_constants(calibration=SIZE_CALIBRATION):
    """The per-value factors of the linear and the squared term, [1, 1, 16] each."""
    linear, square = np.ones([1, 1, 16], np.float32), np.zeros([1, 1, 16], np.float32)
    for channel, (a, b) in zip((2, 3), calibration):
        linear[0, 0, channel], square[0, 0, channel] = a, b / 256
    return linear, square


def calibrate(regressors, calibration=SIZE_CALIBRATION):
    """The calibration on regressors in 256-pixel units (numpy), as the model computes it."""
    linear, square = calibration_constants(calibration)
    r = regressors.reshape(-1, 896, 16)
    return (r * linear + r * r * square).reshape(regressors.shape)


def wrap(original, score_offset=SCORE_OFFSET):
    if original.shapes[original.inputs[0]] != [1, 128, 128, 3]:
        raise ValueError(f"input {original.shapes[original.inputs[0]]}, expected [1, 128, 128, 3]")
    out_shapes = [original.shapes[i] for i in original.outputs]
    if out_shapes != [[1, 896, 16], [1, 896, 1]]:
        raise ValueError(f"outputs {out_shapes}, expected [1, 896, 16] and [1, 896, 1]")
    g = Graph("BlazeFace short-range face detector (MediaPipe, Apache-2.0), 2 x 2 downscale in front, "
              "regressors x 2, box size calibrated for the oval crop")
    tensor = {}  # original tensor index -> new tensor index

    def value(i):
        if i not in tensor:
            tensor[i] = g.constant(original.names[i], original.constants[i])
        return tensor[i]

    full = g.input("input", INPUT_SHAPE)
    tensor[original.inputs[0]] = g.op(Op.AVERAGE_POOL_2D, [full], "input_128", [1, 128, 128, 3],
                                      padding=Pad.VALID, stride=2, filter=2)
    for op in original.operators:
        code = getattr(Op, op.kind)
        inputs = [value(i) for i in op.inputs if i >= 0]
        if op.kind == "RESHAPE" and len(inputs) == 1:
            inputs.append(g.constant(original.names[op.outputs[0]] + "/shape", np.array(op.options["shape"], np.int32)))
        out = op.outputs[0]
        tensor[out] = g.op(code, inputs, original.names[out], original.shapes[out], **op.options)
    regressors, scores = (tensor[i] for i in original.outputs)
    scale = g.constant("regressor_scale", np.array([REGRESSOR_SCALE], np.float32))
    scaled = g.op(Op.MUL, [regressors, scale], "regressors_256", [1, 896, 16])
    linear, square = calibration_constants()
    kept = g.op(Op.MUL, [scaled, g.constant("size_linear", linear)], "regressors_linear", [1, 896, 16])
    squared = g.op(Op.MUL, [scaled, scaled], "regressors_squared", [1, 896, 16])
    bent = g.op(Op.MUL, [squared, g.constant("size_square", square)], "regressors_square_term", [1, 896, 16])
    calibrated = g.op(Op.ADD, [kept, bent], "regressors_calibrated", [1, 896, 16])
    if score_offset:
        offset = g.constant("score_offset", np.array([score_offset], np.float32))
        scores = g.op(Op.ADD, [scores, offset], "scores_calibrated", [1, 896, 1])
    return g.finish([calibrated, scores])


def _anchors():
    """Centres of the 896 anchors (fixed size 1), in the order of the outputs."""
    centres = []
    for stride, per_cell in ((16, 2), (32, 6)):
        n = 256 // stride
        for y in range(n):
            for x in range(n):
                centres += [((x + 0.5) / n, (y + 0.5) / n)] * per_cell
    return np.array(centres, np.float32)


def decode(regressors, scores, units, threshold=0.8):
    """Boxes (x0, y0, x1, y1) and landmarks of anchors above the score threshold, by anchor."""
    a = _anchors()
    r = regressors.reshape(896, 16) / units
    p = 1 / (1 + np.exp(-np.clip(scores.reshape(896).astype(np.float64), -100, 100)))
    found = {}
    for i in np.nonzero(p >= threshold)[0]:
        cx, cy, w, h = r[i, 0] + a[i, 0], r[i, 1] + a[i, 1], r[i, 2], r[i, 3]
        marks = r[i, 4:].reshape(6, 2) + a[i]
        found[int(i)] = np.concatenate([[cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2], marks.ravel()])
    return found


def nms(found, threshold=0.3):
    """The library's hard suppression (pixel space of the 256 x 256 input), best first."""
    order = sorted(found.items(), key=lambda kv: kv[1][0])
    keep = []
    while order:
        best = order.pop()
        keep.append(best)
        b = best[1][1] * 256, best[1][2] * 256, best[1][3] * 256, best[1][4] * 256

        def iou(v):
            o = v[1] * 256, v[2] * 256, v[3] * 256, v[4] * 256
            w = max(0.0, min(b[2], o[2]) - max(b[0], o[0]))
            h = max(0.0, min(b[3], o[3]) - max(b[1], o[1]))
            inter = w * h
            return inter / ((b[2] - b[0]) * (b[3] - b[1]) + (o[2] - o[0]) * (o[3] - o[1]) - inter)

        order = [kv for kv in order if iou(kv[1]) <= threshold]
    return [v for _, v in keep]


def _runtime_faces(cli, wrapped_path, png):
    with tempfile.TemporaryDirectory() as root:
        os.mkdir(os.path.join(root, "models"))
        os.symlink(os.path.abspath(wrapped_path), os.path.join(root, "models", "face_detection_back.tflite"))
        out = subprocess.run([cli, "detect", png, "--models", root], check=True, capture_output=True, text=True)
    return [np.array([f["score"], f["xMin"], f["yMin"], f["xMin"] + f["width"], f["yMin"] + f["height"]] +
                     [c for m in f["landmarks"] for c in m]) for f in json.loads(out.stdout)["faces"]]


def _check(original_path, wrapped_path, images, cli=None, score_offset=SCORE_OFFSET):
    from PIL import Image

    original, wrapped = read_tflite(original_path), read_tflite(wrapped_path)
    worst = worst_runtime = 0.0
    for path in images:
        image = Image.open(path).convert("RGB").resize((256, 256), Image.BILINEAR)
        rgb = np.asarray(image, np.float32)
        x = ((rgb - 127.5) / 127.5)[None]
        half = x.reshape(1, 128, 2, 128, 2, 3).mean(axis=(2, 4))
        ref_regressors, ref_scores = run_reference(original, half)
        ref_scores = ref_scores + score_offset
        ref = decode(calibrate(ref_regressors * REGRESSOR_SCALE), ref_scores, units=256)
        new = decode(*run_reference(wrapped, x), units=256)
        if ref.keys() != new.keys():
            raise SystemExit(f"{path}: anchors above the threshold differ: {sorted(ref)} vs {sorted(new)}")
        diff = max((float(np.abs(ref[k] - new[k]).max()) for k in ref), default=0.0)
        worst = max(worst, diff)
        print(f"{path}: {len(ref)} anchors above 0.8, largest box/landmark difference {diff:.2e}")
        if cli:
            p = 1 / (1 + np.exp(-np.clip(ref_scores.reshape(896).astype(np.float64), -100, 100)))
            expected = nms({k: np.concatenate([[p[k]], v]) for k, v in ref.items()})
            with tempfile.NamedTemporaryFile(suffix=".png") as png:
                image.save(png.name)
                got = _runtime_faces(cli, wrapped_path, png.name)
            if len(got) != len(expected):
                raise SystemExit(f"{path}: the runtime finds {len(got)} faces, the original {len(expected)}")
            d = max((float(np.abs(a - b).max()) for a, b in zip(expected, got)), default=0.0)
            worst_runtime = max(worst_runtime, d)
            print(f"    runtime: {len(got)} faces, largest score/box/landmark difference {d:.2e}")
    print(f"largest difference over {len(images)} images: {worst:.2e}" +
          (f"; runtime against the original: {worst_runtime:.2e}" if cli else ""))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("original")
    parser.add_argument("output")
    parser.add_argument("--check", nargs="+", metavar="IMAGE")
    parser.add_argument("--cli", help="the ekyc-sdk tool, to compare the library's runtime too")
    parser.add_argument("--score-offset", type=float, default=SCORE_OFFSET, help="added to the raw scores")
    args = parser.parse_args()
    if args.check:
        _check(args.original, args.output, args.check, args.cli, args.score_offset)
        return
    data = wrap(read_tflite(args.original), args.score_offset)
    with open(args.output, "wb") as f:
        f.write(data)
    print(f"wrote {args.output}: {len(data)} bytes")


if __name__ == "__main__":
    main()
