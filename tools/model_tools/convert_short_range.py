#!/usr/bin/python3
"""Wraps MediaPipe's BlazeFace short-range (front-camera) detector into the library's
detector layout.

The short-range model takes 128 x 128 and has the same 896-anchor grid as the library's
256 x 256 layout (16 x 16 cells with 2 anchors, then 8 x 8 with 6, at the same centres);
only its box regressors count in 128-pixel units. The wrapped model therefore
  - takes float32 [1, 256, 256, 3] and first halves it with a 2 x 2 average pool,
  - runs the original graph (its float16 constants widened to float32),
  - multiplies the regressors by 2,
  - runs the same graph on a zoomed-out view (the input at a quarter in the middle of a grey
    128 x 128 field), for faces too large for the short-range anchors, and keeps per anchor
    the view that scores higher (only with --zoom: a candidate, not the shipped file),
  - calibrates the box size (SIZE_CALIBRATION, fitted by calibrate_detector.py),
  - shifts the raw scores by SCORE_OFFSET,
so output 0 is [1, 896, 16] regressors in 256-pixel units and output 1 the [1, 896, 1] raw
scores, and the library's decoding applies unchanged.

    convert_short_range.py PACKAGE_DIR/face_detection_short_range.tflite OUT.tflite
    convert_short_range.py ORIGINAL.tflite WRAPPED.tflite --check IMAGE...
    convert_short_range.py ... --zoom      (the two-view candidate, for building and checking)

--check runs the original (PyTorch, tflite_reader.run_reference) on the 2 x 2-averaged
256 x 256 image (and on the zoomed-out view, the two then combined in numpy) and the wrapped
file the same way on the full image, and prints the largest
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
from tflite_writer import Act, Graph, Op, Pad

INPUT_SHAPE = [1, 256, 256, 3]
REGRESSOR_SCALE = 2.0  # 256-pixel units from 128-pixel ones
# Box size calibration (calibrate_detector.py): the width and height regressors s (256-pixel
# units) become a * s + b * s * s / 256, so a face that fills the oval crop gets the box the
# same model draws for it on a loose window, on the default 390 x 844 screen's oval (the crop's
# aspect decides how much the square input stretches the face). (a, b) for width, then
# height. The single view's: the least-squares fit times 1.04, so that a face filling 57 % of
# the oval's width clears the size rule's quarter of the crop's area with a little room.
SIZE_CALIBRATION = ((1.1794 * 1.04, -0.0321 * 1.04), (0.9237 * 1.04, -0.0253 * 1.04))
# With the zoomed-out view the large faces' boxes come from it; the single view's calibration
# times 1.02 keeps a face filling 57 % of the oval passing the size rule (97 % of the training
# and validation crops, boxes 1.06 to 1.07 of the loose window's: calibrate_detector.py --check).
ZOOM_CALIBRATION = tuple((a * 1.02, b * 1.02) for a, b in SIZE_CALIBRATION)
# Score calibration: MediaPipe runs this model from a 0.5 face probability; the library keeps
# faces from 0.8, which drops many real faces in the oval crop's low-resolution or dim
# captures (their best score 0.6 to 0.8). SCORE_OFFSET is added to the raw score (the logit),
# so the library's 0.8 keeps what the original scores from sigmoid(logit(0.8) - 0.4) = 0.73.
# Chosen on the validation people: faces missed in clean oval crops 10 of 240 -> 1, windows
# of photos without a face detected as one 0 of 372 -> 1 (0.7 would give 10, 1.39 42).
SCORE_OFFSET = 0.4
ZOOMED_VIEW = False  # the shipped file has one view; --zoom adds the zoomed-out one (not shipped)
GATE_SHARPNESS = 16  # per logit of score lead: the views' boxes blend only within 1/16 of a logit


def calibration_constants(calibration=SIZE_CALIBRATION):
    """The per-value factors of the linear and the squared term, [1, 1, 16] each."""
    linear, square = np.ones([1, 1, 16], np.float32), np.zeros([1, 1, 16], np.float32)
    for channel, (a, b) in zip((2, 3), calibration):
        linear[0, 0, channel], square[0, 0, channel] = a, b / 256
    return linear, square


def calibrate(regressors, calibration=None):
    """The calibration on regressors in 256-pixel units (numpy), as the model computes it."""
    linear, square = calibration_constants(calibration or SIZE_CALIBRATION)
    r = regressors.reshape(-1, 896, 16)
    return (r * linear + r * r * square).reshape(regressors.shape)


def _copy(g, original, value, first, prefix="", stop=()):
    """Adds the original's operators reading `first` as its input (its constants shared
    through `value`); operators whose output is in `stop` are left out. Returns the tensor map."""
    tensor = {original.inputs[0]: first}
    for op in original.operators:
        out = op.outputs[0]
        if out in stop:
            continue
        code = getattr(Op, op.kind)
        inputs = [tensor[i] if i in tensor else value(i) for i in op.inputs if i >= 0]
        if op.kind == "RESHAPE" and len(inputs) == 1:
            inputs.append(g.constant(original.names[out] + "/shape", np.array(op.options["shape"], np.int32)))
        tensor[out] = g.op(code, inputs, prefix + original.names[out], original.shapes[out], **op.options)
    return tensor


def _heads(original):
    """The head maps in output order: [(map, values per anchor)] for the regressors and for the scores."""
    producer = {op.outputs[0]: op for op in original.operators}
    heads = []
    for out in original.outputs:
        concat = producer[out]
        heads.append([(producer[i].inputs[0], original.shapes[i][2]) for i in concat.inputs])
    return heads


def _zoomed_slots(g, zoom, maps, per_anchor, name):
    """The zoomed view's anchors rearranged onto the full view's slots: the central half of
    each head map (a depthwise one-hot crop), each cell repeated 2 x 2 (concatenations and a
    reshape), so the full view's cell (y, x) holds the zoomed cell (y // 2 + n / 4, x // 2 + n / 4),
    the one over the same place."""
    parts = []
    for m, per in maps:
        _, n, _, c = g.tensors[zoom[m]][1]
        k = n // 2 + 1
        hot = np.zeros([1, k, k, c], np.float32)
        hot[0, n // 4, n // 4, :] = 1
        h = n // 2
        crop = g.op(Op.DEPTHWISE_CONV_2D, [zoom[m], g.constant(f"{name}/crop{n}", hot),
                                           g.constant(f"{name}/crop{n}_bias", np.zeros([c], np.float32))],
                    f"{name}/centre{n}", [1, h, h, c], padding=Pad.VALID, stride=1, multiplier=1)
        wide = g.op(Op.CONCATENATION, [crop, crop], f"{name}/twice{n}", [1, h, h, 2 * c], axis=3)
        wide = g.op(Op.RESHAPE, [wide, g.constant(f"{name}/columns{n}/shape", np.array([1, h, n, c], np.int32))],
                    f"{name}/columns{n}", [1, h, n, c], shape=[1, h, n, c])
        tall = g.op(Op.CONCATENATION, [wide, wide], f"{name}/rows{n}", [1, h, 2 * n, c], axis=2)
        count = n * n * c // per
        parts.append(g.op(Op.RESHAPE, [tall, g.constant(f"{name}/slots{n}/shape", np.array([1, -1, per], np.int32))],
                          f"{name}/slots{n}", [1, count, per], shape=[1, -1, per]))
    return g.op(Op.CONCATENATION, parts, name, [1, 896, per_anchor], axis=1)


def zoomed_offsets():
    """What turns the zoomed view's regressors (x ZOOM_SCALE) into the full view's slots:
    the zoomed anchor's centre seen on the full input, less the slot's own, in 256-pixel units,
    on every x and y value (centre and keypoints); [1, 896, 16]."""
    full = _anchors()
    zoomed = np.zeros_like(full)
    start = 0
    for stride, per_cell in ((16, 2), (32, 6)):
        n = 256 // stride
        for y in range(n):
            for x in range(n):
                centre = ((x // 2 + n // 4 + 0.5) / n, (y // 2 + n // 4 + 0.5) / n)
                zoomed[start:start + per_cell] = centre
                start += per_cell
    shift = 256 * (2 * zoomed - 0.5 - full)  # the zoomed view spans the input's central half
    offsets = np.zeros([1, 896, 16], np.float32)
    for channel in (0, 4, 6, 8, 10, 12, 14):
        offsets[0, :, channel], offsets[0, :, channel + 1] = shift[:, 0], shift[:, 1]
    return offsets


def wrap(original, score_offset=SCORE_OFFSET, zoom=ZOOMED_VIEW, calibration="default"):
    if original.shapes[original.inputs[0]] != [1, 128, 128, 3]:
        raise ValueError(f"input {original.shapes[original.inputs[0]]}, expected [1, 128, 128, 3]")
    out_shapes = [original.shapes[i] for i in original.outputs]
    if out_shapes != [[1, 896, 16], [1, 896, 1]]:
        raise ValueError(f"outputs {out_shapes}, expected [1, 896, 16] and [1, 896, 1]")
    g = Graph("BlazeFace short-range face detector (MediaPipe, Apache-2.0), 2 x 2 downscale in front, "
              "regressors x 2, box size calibrated for the oval crop" +
              (", with a zoomed-out second view for large faces" if zoom else ""))
    if calibration == "default":
        calibration = ZOOM_CALIBRATION if zoom else SIZE_CALIBRATION
    constants = {}

    def value(i):
        if i not in constants:
            constants[i] = g.constant(original.names[i], original.constants[i])
        return constants[i]

    full = g.input("input", INPUT_SHAPE)
    half = g.op(Op.AVERAGE_POOL_2D, [full], "input_128", [1, 128, 128, 3], padding=Pad.VALID, stride=2, filter=2)
    tensor = _copy(g, original, value, half)
    regressors, scores = (tensor[i] for i in original.outputs)
    scale = g.constant("regressor_scale", np.array([REGRESSOR_SCALE], np.float32))
    scaled = g.op(Op.MUL, [regressors, scale], "regressors_256", [1, 896, 16])
    if zoom:
        scaled, scores = _with_zoomed_view(g, original, value, full, scaled, scores)
    if calibration:
        linear, square = calibration_constants(calibration)
        kept = g.op(Op.MUL, [scaled, g.constant("size_linear", linear)], "regressors_linear", [1, 896, 16])
        squared = g.op(Op.MUL, [scaled, scaled], "regressors_squared", [1, 896, 16])
        bent = g.op(Op.MUL, [squared, g.constant("size_square", square)], "regressors_square_term", [1, 896, 16])
        scaled = g.op(Op.ADD, [kept, bent], "regressors_calibrated", [1, 896, 16])
    if score_offset:
        offset = g.constant("score_offset", np.array([score_offset], np.float32))
        scores = g.op(Op.ADD, [scores, offset], "scores_calibrated", [1, 896, 1])
    return g.finish([scaled, scores])


def _with_zoomed_view(g, original, value, full, regressors, scores):
    """A face larger than about three quarters of the 128-pixel input is beyond the anchors
    the short-range model was trained with; the same network also sees the input at a quarter
    (64 x 64) in the middle of a grey 128 x 128 field, where such a face is half as large.
    Each of the 896 slots keeps the view that scores higher there (its score and its box)."""
    quarter = g.op(Op.AVERAGE_POOL_2D, [full], "zoom/input_64", [1, 64, 64, 3], padding=Pad.VALID, stride=4, filter=4)
    pads = g.constant("zoom/pads", np.array([[0, 0], [32, 32], [32, 32], [0, 0]], np.int32))
    padded = g.op(Op.PAD, [quarter, pads], "zoom/input_padded", [1, 128, 128, 3])
    # An ADD of 0 between the PAD and the first convolution: Arm NN folds a PAD into a following
    # convolution and then loses the convolution's own SAME padding (its output comes out 62 x 62).
    field = g.op(Op.ADD, [padded, g.constant("zoom/zero", np.zeros([1], np.float32))], "zoom/input_128",
                 [1, 128, 128, 3])
    heads = _heads(original)
    stop = set(original.outputs) | {i for op in original.operators if op.outputs[0] in original.outputs for i in op.inputs}
    zoom = _copy(g, original, value, field, "zoom/", stop)
    z_regressors = _zoomed_slots(g, zoom, heads[0], 16, "zoom/regressors")
    z_scores = _zoomed_slots(g, zoom, heads[1], 1, "zoom/scores")
    z_regressors = g.op(Op.MUL, [z_regressors, g.constant("zoom/regressor_scale", np.array([2 * REGRESSOR_SCALE],
                                                                                             np.float32))],
                        "zoom/regressors_256", [1, 896, 16])
    z_regressors = g.op(Op.ADD, [z_regressors, g.constant("zoom/anchor_shift", zoomed_offsets())],
                        "zoom/regressors_placed", [1, 896, 16])
    minus = g.constant("minus_one", np.array([-1.0], np.float32))
    lead = g.op(Op.ADD, [scores, g.op(Op.MUL, [z_scores, minus], "zoom/scores_negated", [1, 896, 1])],
                "score_lead", [1, 896, 1])  # full view's score less the zoomed view's
    best = g.op(Op.ADD, [z_scores, g.op(Op.RELU, [lead], "score_lead_positive", [1, 896, 1])], "scores_best",
                [1, 896, 1])
    # The full view's weight: 1 when it leads, 0 when it trails, a ramp 1/16 of a logit wide between.
    ramp = g.op(Op.MUL, [lead, g.constant("gate_slope", np.array([6 * GATE_SHARPNESS], np.float32))], "gate_ramp",
                [1, 896, 1])
    gate6 = g.op(Op.ADD, [ramp, g.constant("gate_middle", np.array([3.0], np.float32))], "gate_x6", [1, 896, 1],
                 activation=Act.RELU6)
    gate = g.op(Op.MUL, [gate6, g.constant("gate_sixth", np.array([1 / 6], np.float32))], "gate", [1, 896, 1])
    gap = g.op(Op.ADD, [regressors, g.op(Op.MUL, [z_regressors, minus], "zoom/regressors_negated", [1, 896, 16])],
               "regressor_gap", [1, 896, 16])
    chosen = g.op(Op.ADD, [z_regressors, g.op(Op.MUL, [gap, gate], "regressor_gap_gated", [1, 896, 16])],
                  "regressors_best", [1, 896, 16])
    return chosen, best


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


def zoomed_slot_sources():
    """For each of the 896 slots, the zoomed view's anchor over the same place (the one the
    wrapper's crop and repeat put there), computed from the anchor layout alone."""
    source = []
    for n, per_cell, start in ((16, 2, 0), (8, 6, 512)):
        for y in range(n):
            for x in range(n):
                cell = (y // 2 + n // 4) * n + x // 2 + n // 4
                source += [start + cell * per_cell + s for s in range(per_cell)]
    return np.array(source)


def reference_outputs(original, x, score_offset=SCORE_OFFSET, zoom=ZOOMED_VIEW):
    """The wrapped file's outputs computed from the original's (numpy, on the PyTorch run of the
    original graph): each view run on its own input, then placed, chosen and calibrated."""
    half = x.reshape(1, 128, 2, 128, 2, 3).mean(axis=(2, 4))
    regressors, scores = run_reference(original, half)
    regressors = regressors * REGRESSOR_SCALE
    if zoom:
        quarter = x.reshape(1, 64, 4, 64, 4, 3).mean(axis=(2, 4))
        field = np.zeros([1, 128, 128, 3], np.float32)
        field[:, 32:96, 32:96] = quarter
        z_regressors, z_scores = run_reference(original, field)
        source = zoomed_slot_sources()
        z_regressors = z_regressors[:, source] * 2 * REGRESSOR_SCALE + zoomed_offsets()
        z_scores = z_scores[:, source]
        lead = scores - z_scores
        gate = np.clip(GATE_SHARPNESS * lead + 0.5, 0, 1)
        regressors = z_regressors + gate * (regressors - z_regressors)
        scores = np.maximum(scores, z_scores)
    return calibrate(regressors, ZOOM_CALIBRATION if zoom else SIZE_CALIBRATION), scores + score_offset


def _check(original_path, wrapped_path, images, cli=None, score_offset=SCORE_OFFSET, zoom=ZOOMED_VIEW):
    from PIL import Image

    original, wrapped = read_tflite(original_path), read_tflite(wrapped_path)
    worst = worst_runtime = 0.0
    for path in images:
        image = Image.open(path).convert("RGB").resize((256, 256), Image.BILINEAR)
        rgb = np.asarray(image, np.float32)
        x = ((rgb - 127.5) / 127.5)[None]
        ref_regressors, ref_scores = reference_outputs(original, x, score_offset, zoom)
        ref = decode(ref_regressors, ref_scores, units=256)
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
    parser.add_argument("--zoom", action="store_true",
                        help="with the zoomed-out second view (a candidate, not the shipped file)")
    args = parser.parse_args()
    if args.check:
        _check(args.original, args.output, args.check, args.cli, args.score_offset, args.zoom)
        return
    data = wrap(read_tflite(args.original), args.score_offset, args.zoom)
    with open(args.output, "wb") as f:
        f.write(data)
    print(f"wrote {args.output}: {len(data)} bytes")


if __name__ == "__main__":
    main()
