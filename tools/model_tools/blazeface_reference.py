"""Runs the BlazeFace TFJS graph with PyTorch and decodes its faces.

Used by the face data generator to place occlusions on real photos (eyes, nose, mouth) and
by `convert_blazeface.py --check` as an independent execution of the source graph.
"""

import math

import numpy as np
import torch
import torch.nn.functional as F

from tfjs_graph import TfjsGraph


def _same_pad(x, kernel, stride):
    """TensorFlow's SAME padding: the extra row and column go after."""
    h, w = x.shape[2], x.shape[3]
    ph = max((math.ceil(h / stride) - 1) * stride + kernel - h, 0)
    pw = max((math.ceil(w / stride) - 1) * stride + kernel - w, 0)
    return F.pad(x, (pw // 2, pw - pw // 2, ph // 2, ph - ph // 2))


class BlazeFaceReference:
    def __init__(self, graph_json):
        self.graph = TfjsGraph(graph_json)
        self.order = self.graph.topological()

    def raw(self, rgb):
        """rgb: uint8 array H x W x 3, already 256 x 256. Returns (boxes [896, 16], scores [896])."""
        g = self.graph
        x = torch.from_numpy((rgb.astype(np.float32) - 127.5) / 127.5).permute(2, 0, 1)[None]
        values = {next(n.name for n in g.nodes if n.op == "Placeholder"): x}

        def get(name):
            node = g.source(name)
            return torch.from_numpy(g.weights[node.name]) if node.op == "Const" else values[node.name]

        with torch.no_grad():
            for node in self.order:
                a = [get(i) for i in node.inputs]
                if node.op in ("_FusedConv2D", "DepthwiseConv2dNative"):
                    stride = node.ints("strides")[1]
                    w = a[1]
                    kernel = w.shape[0]
                    inp = _same_pad(a[0], kernel, stride) if node.text("padding") == "SAME" else a[0]
                    if node.op == "_FusedConv2D":
                        y = F.conv2d(inp, w.permute(3, 2, 0, 1), a[2], stride=stride)
                        if "Relu" in node.texts("fused_ops"):
                            y = F.relu(y)
                    else:
                        cin, mult = w.shape[2], w.shape[3]
                        y = F.conv2d(inp, w.permute(2, 3, 0, 1).reshape(cin * mult, 1, kernel, kernel), stride=stride,
                                     groups=cin)
                elif node.op == "AddV2":
                    y = a[0] + a[1]
                elif node.op == "Relu":
                    y = F.relu(a[0])
                elif node.op == "MaxPool":
                    y = F.max_pool2d(a[0], node.ints("ksize")[1], node.ints("strides")[1])
                elif node.op == "Pad":
                    p = a[1].numpy()  # NHWC paddings
                    y = F.pad(a[0], (0, 0, 0, 0, int(p[3][0]), int(p[3][1])))
                    if p[1].any() or p[2].any():
                        raise ValueError("spatial padding is not run by the reference")
                elif node.op == "Reshape":
                    y = a[0].permute(0, 2, 3, 1).reshape([int(d) for d in a[1]])
                else:
                    raise ValueError(f"operator {node.op} is not run by the reference")
                values[node.name] = y
        outs = {name: get(name).numpy() for name in g.outputs}
        by = lambda width: [outs[n][0] for n, s in sorted(g.outputs.items(), key=lambda kv: -kv[1][1]) if s[2] == width]
        return np.concatenate(by(16)), np.concatenate(by(1))[:, 0]


def anchors():
    """Centres of the 896 anchors: a 16 x 16 map with 2 per cell, then 8 x 8 with 6 per cell."""
    out = []
    for size, per_cell in ((16, 2), (8, 6)):
        for y in range(size):
            for x in range(size):
                out += [((x + 0.5) / size, (y + 0.5) / size)] * per_cell
    return np.array(out, np.float32)


def faces(reference, rgb, threshold=0.8, iou_limit=0.3):
    """Faces of an RGB image as dicts: score, box (x0, y0, x1, y1) and 6 landmarks, in fractions."""
    from PIL import Image

    small = np.asarray(Image.fromarray(rgb).resize((256, 256), Image.NEAREST))
    boxes, scores = reference.raw(small)
    probability = 1 / (1 + np.exp(-np.clip(scores, -100, 100)))
    centres = anchors()
    found = []
    for i in np.argsort(-probability):
        if probability[i] < threshold:
            break
        r = boxes[i] / 256.0
        cx, cy = r[0] + centres[i][0], r[1] + centres[i][1]
        box = (cx - r[2] / 2, cy - r[3] / 2, cx + r[2] / 2, cy + r[3] / 2)
        landmarks = [(r[4 + 2 * k] + centres[i][0], r[5 + 2 * k] + centres[i][1]) for k in range(6)]
        if all(_iou(box, f["box"]) <= iou_limit for f in found):
            found.append({"score": float(probability[i]), "box": box, "landmarks": landmarks})
    return found


def _iou(a, b):
    w = max(0.0, min(a[2], b[2]) - max(a[0], b[0]))
    h = max(0.0, min(a[3], b[3]) - max(a[1], b[1]))
    inter = w * h
    union = (a[2] - a[0]) * (a[3] - a[1]) + (b[2] - b[0]) * (b[3] - b[1]) - inter
    return inter / union if union > 0 else 0.0
