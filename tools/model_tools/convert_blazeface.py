#!/usr/bin/python3
"""Converts the BlazeFace back-camera detector from its TensorFlow.js graph to .tflite.

The TFJS graph splits its outputs by feature map (512 + 384 anchors); the converted model
joins them so that output 0 is the box regressors [1, 896, 16] and output 1 the raw scores
[1, 896, 1], anchors in the 16 x 16 map's order first.

    convert_blazeface.py PACKAGE_DIR/models/blazeface-back.json OUT.tflite
"""

import argparse
import math

import numpy as np

from tfjs_graph import TfjsGraph
from tflite_writer import Act, Graph, Op, Pad

INPUT_SHAPE = [1, 256, 256, 3]


def _window(size, kernel, stride, padding):
    return math.ceil(size / stride) if padding == "SAME" else (size - kernel) // stride + 1


class Converter:
    def __init__(self, tfjs):
        self.tfjs = tfjs
        self.out = Graph("BlazeFace back-camera face detector (MediaPipe, Apache-2.0), converted from TFJS")
        self.values = {}  # TFJS node name -> tflite tensor index
        self.consumers = {}
        for node in tfjs.nodes:
            for i in node.inputs:
                self.consumers.setdefault(i, []).append(node)

    def weight(self, name):
        return self.tfjs.weights[self.tfjs.source(name).name]

    def value(self, name):
        return self.values[self.tfjs.source(name).name]

    def convert(self):
        placeholder = next(n for n in self.tfjs.nodes if n.op == "Placeholder")
        self.values[placeholder.name] = self.out.input("input", INPUT_SHAPE)
        fused_into_add = set()
        for node in self.tfjs.topological():
            if node.name in fused_into_add:
                continue
            handler = {"_FusedConv2D": self._conv, "DepthwiseConv2dNative": self._depthwise, "AddV2": self._add,
                       "Relu": self._relu, "MaxPool": self._max_pool, "Pad": self._pad,
                       "Reshape": self._reshape}.get(node.op)
            if handler is None:
                raise ValueError(f"operator {node.op} ({node.name}) is not converted")
            if node.op == "AddV2":
                relu = self._only_relu_consumer(node)
                self.values[node.name] = handler(node, Act.RELU if relu else Act.NONE)
                if relu:
                    fused_into_add.add(relu.name)
                    self.values[relu.name] = self.values[node.name]
            else:
                self.values[node.name] = handler(node)
        return self._joined_outputs()

    def _only_relu_consumer(self, node):
        users = self.consumers.get(node.name, [])
        return users[0] if len(users) == 1 and users[0].op == "Relu" else None

    def _padding(self, node):
        padding = node.text("padding")
        if padding not in ("SAME", "VALID"):
            raise ValueError(f"{node.name}: padding {padding} is not converted")
        return padding

    def _conv(self, node):
        fused = node.texts("fused_ops")
        if fused not in (["BiasAdd"], ["BiasAdd", "Relu"]):
            raise ValueError(f"{node.name}: fused operations {fused} are not converted")
        hwio = self.weight(node.inputs[1])
        filt = self.out.constant(node.name + "/filter", hwio.transpose(3, 0, 1, 2))  # [out, kh, kw, in]
        bias = self.out.constant(node.name + "/bias", self.weight(node.inputs[2]))
        return self._window_op(Op.CONV_2D, node, filt, bias, hwio.shape[0], hwio.shape[1], hwio.shape[3],
                               activation=Act.RELU if "Relu" in fused else Act.NONE)

    def _window_op(self, code, node, filt, bias, kh, kw, channels, **options):
        """A convolution of `node`'s input with its strides and padding."""
        x = self.value(node.inputs[0])
        stride = node.ints("strides")[1]
        padding = self._padding(node)
        n, h, w, _ = self.out.shape(x)
        shape = [n, _window(h, kh, stride, padding), _window(w, kw, stride, padding), channels]
        return self.out.op(code, [x, filt, bias], node.name, shape, padding=getattr(Pad, padding), stride=stride,
                           **options)

    def _depthwise(self, node):
        hwim = self.weight(node.inputs[1])
        kh, kw, cin, mult = hwim.shape
        filt = self.out.constant(node.name + "/filter", hwim.reshape(1, kh, kw, cin * mult))
        bias = self.out.constant(node.name + "/bias", np.zeros(cin * mult, np.float32))  # explicit, for every reader
        return self._window_op(Op.DEPTHWISE_CONV_2D, node, filt, bias, kh, kw, cin * mult, multiplier=mult)

    def _add(self, node, activation):
        a, b = (self.value(i) for i in node.inputs)
        if self.out.shape(a) != self.out.shape(b):
            raise ValueError(f"{node.name}: broadcasting add is not converted")
        return self.out.op(Op.ADD, [a, b], node.name, self.out.shape(a), activation=activation)

    def _relu(self, node):
        x = self.value(node.inputs[0])
        return self.out.op(Op.RELU, [x], node.name, self.out.shape(x))

    def _max_pool(self, node):
        x = self.value(node.inputs[0])
        k, stride = node.ints("ksize")[1], node.ints("strides")[1]
        n, h, w, c = self.out.shape(x)
        padding = self._padding(node)
        if padding == "SAME" and (h % stride or w % stride or k != stride):
            raise ValueError(f"{node.name}: pooling with real SAME padding is not converted")
        shape = [n, _window(h, k, stride, padding), _window(w, k, stride, padding), c]
        return self.out.op(Op.MAX_POOL_2D, [x], node.name, shape, padding=Pad.VALID, stride=stride, filter=k)

    def _pad(self, node):
        x = self.value(node.inputs[0])
        paddings = self.weight(node.inputs[1]).astype(np.int32)
        shape = [d + int(p[0]) + int(p[1]) for d, p in zip(self.out.shape(x), paddings)]
        p = self.out.constant(node.name + "/paddings", paddings)
        return self.out.op(Op.PAD, [x, p], node.name, shape)

    def _reshape(self, node):
        x = self.value(node.inputs[0])
        shape = [int(d) for d in self.weight(node.inputs[1])]
        if -1 in shape:
            known = int(np.prod([d for d in shape if d != -1]))
            shape[shape.index(-1)] = int(np.prod(self.out.shape(x))) // known
        s = self.out.constant(node.name + "/shape", np.array(shape, np.int32))
        return self.out.op(Op.RESHAPE, [x, s], node.name, shape, shape=shape)

    def _joined_outputs(self):
        """Joins the per-map outputs: regressors (16 values per anchor) and scores (1)."""
        groups = {16: [], 1: []}
        for name, shape in self.tfjs.outputs.items():
            groups[shape[2]].append((-shape[1], name))  # the 512-anchor map comes first
        joined = []
        for width, label in ((16, "regressors"), (1, "classificators")):
            parts = [self.value(name) for _, name in sorted(groups[width])]
            anchors = sum(self.out.shape(p)[1] for p in parts)
            if anchors != 896:
                raise ValueError(f"the {label} cover {anchors} anchors, not 896")
            joined.append(self.out.op(Op.CONCATENATION, parts, label, [1, 896, width], axis=1))
        return self.out.finish(joined)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("graph_json")
    parser.add_argument("output")
    args = parser.parse_args()
    data = Converter(TfjsGraph(args.graph_json)).convert()
    with open(args.output, "wb") as f:
        f.write(data)
    print(f"wrote {args.output}: {len(data)} bytes")


if __name__ == "__main__":
    main()
