"""Reads a float .tflite graph (float16 constants included) into plain Python records, and
runs it with PyTorch as an independent reference for converted models.

Only the operators of MediaPipe's face detectors and of the project's classifiers are read:
CONV_2D, DEPTHWISE_CONV_2D, ADD, MUL, RELU, PAD, MAX_POOL_2D, AVERAGE_POOL_2D, RESHAPE,
CONCATENATION, MEAN, FULLY_CONNECTED, SOFTMAX, PRELU (MediaPipe's face landmark model) and
DEQUANTIZE of constants (which is folded into a float32 constant).
"""

from dataclasses import dataclass, field

import numpy as np
import torch
import torch.nn.functional as F

from tflite_writer import Act, Op, Pad, schema

_S = schema()
_NAMES = {v: k for k, v in vars(Op).items() if not k.startswith("_")}
_NAMES.setdefault(54, "PRELU")  # read even where the runtime's schema does not list it yet
_NUMPY_TYPES = {0: "<f4", 1: "<f2", 2: "<i4"}


@dataclass
class Operator:
    kind: str
    inputs: list
    outputs: list
    options: dict = field(default_factory=dict)


@dataclass
class TfliteGraph:
    description: str
    shapes: dict  # tensor index -> shape
    names: dict  # tensor index -> name
    constants: dict  # tensor index -> float32 or int32 array
    operators: list
    inputs: list
    outputs: list


def _options(kind, op):
    table = op.BuiltinOptions()
    if table is None:
        return {}

    def read(name):
        o = getattr(_S[name], name)()
        o.Init(table.Bytes, table.Pos)
        return o

    if kind in ("CONV_2D", "DEPTHWISE_CONV_2D"):
        o = read("Conv2DOptions" if kind == "CONV_2D" else "DepthwiseConv2DOptions")
        if o.StrideW() != o.StrideH() or o.DilationWFactor() != 1 or o.DilationHFactor() != 1:
            raise ValueError(f"{kind}: unequal strides or dilation are not read")
        out = {"padding": o.Padding(), "stride": o.StrideW(), "activation": o.FusedActivationFunction()}
        if kind == "DEPTHWISE_CONV_2D":
            out["multiplier"] = o.DepthMultiplier()
        return out
    if kind in ("MAX_POOL_2D", "AVERAGE_POOL_2D"):
        o = read("Pool2DOptions")
        if o.StrideW() != o.StrideH() or o.FilterWidth() != o.FilterHeight():
            raise ValueError(f"{kind}: a non-square window is not read")
        return {"padding": o.Padding(), "stride": o.StrideW(), "filter": o.FilterWidth()}
    if kind == "ADD":
        return {"activation": read("AddOptions").FusedActivationFunction()}
    if kind == "MUL":
        return {"activation": read("MulOptions").FusedActivationFunction()}
    if kind == "CONCATENATION":
        o = read("ConcatenationOptions")
        return {"axis": o.Axis(), "activation": o.FusedActivationFunction()}
    if kind == "RESHAPE":
        return {"shape": [int(d) for d in read("ReshapeOptions").NewShapeAsNumpy()]}
    if kind == "FULLY_CONNECTED":
        return {"activation": read("FullyConnectedOptions").FusedActivationFunction()}
    if kind == "MEAN":
        return {"keep_dims": bool(read("ReducerOptions").KeepDims())}
    return {}


def read_tflite(path):
    data = open(path, "rb").read()
    model = _S["Model"].Model.GetRootAsModel(data, 0)
    if model.SubgraphsLength() != 1:
        raise ValueError(f"{path}: {model.SubgraphsLength()} subgraphs, expected 1")
    g = model.Subgraphs(0)
    shapes, names, constants = {}, {}, {}
    for i in range(g.TensorsLength()):
        t = g.Tensors(i)
        shapes[i] = [int(d) for d in t.ShapeAsNumpy()] if t.ShapeLength() else []
        names[i] = t.Name().decode()
        raw = model.Buffers(t.Buffer()).DataAsNumpy() if t.Buffer() else 0
        if not isinstance(raw, int) and len(raw):
            if t.Type() not in _NUMPY_TYPES:
                raise ValueError(f"{names[i]}: tensor type {t.Type()} is not read")
            array = np.frombuffer(raw.tobytes(), _NUMPY_TYPES[t.Type()]).reshape(shapes[i])
            constants[i] = array.astype(np.float32) if t.Type() != 2 else array.astype(np.int32)
    codes = []
    for i in range(model.OperatorCodesLength()):
        c = model.OperatorCodes(i)
        codes.append(_NAMES.get(max(c.BuiltinCode(), c.DeprecatedBuiltinCode()), "unknown"))
    operators = []
    for i in range(g.OperatorsLength()):
        op = g.Operators(i)
        kind = codes[op.OpcodeIndex()]
        inputs, outputs = [int(v) for v in op.InputsAsNumpy()], [int(v) for v in op.OutputsAsNumpy()]
        if kind == "DEQUANTIZE":
            if inputs[0] not in constants:
                raise ValueError("DEQUANTIZE of a computed tensor is not read")
            constants[outputs[0]] = constants[inputs[0]].astype(np.float32)
            continue
        if kind not in ("CONV_2D", "DEPTHWISE_CONV_2D", "ADD", "RELU", "PAD", "MAX_POOL_2D", "RESHAPE",
                        "CONCATENATION", "AVERAGE_POOL_2D", "MUL", "MEAN", "FULLY_CONNECTED", "SOFTMAX", "PRELU"):
            raise ValueError(f"operator {kind} is not read")
        operators.append(Operator(kind, inputs, outputs, _options(kind, op)))
    return TfliteGraph(model.Description().decode() if model.Description() else "", shapes, names, constants,
                       operators, [int(v) for v in g.InputsAsNumpy()], [int(v) for v in g.OutputsAsNumpy()])


def _same_pad(x, kernel, stride):
    """TensorFlow's SAME padding (the extra row and column go after) for an NCHW tensor."""
    h, w = x.shape[2:]
    ph = max((-(-h // stride) - 1) * stride + kernel - h, 0)
    pw = max((-(-w // stride) - 1) * stride + kernel - w, 0)
    return F.pad(x, (pw // 2, pw - pw // 2, ph // 2, ph - ph // 2))


def _activate(x, activation):
    if activation == Act.RELU:
        return F.relu(x)
    if activation == Act.RELU6:
        return F.relu6(x)
    if activation != Act.NONE:
        raise ValueError(f"activation {activation} is not run")
    return x


def run_reference(graph, image):
    """Runs the graph on one NHWC float32 input; returns the outputs as NHWC numpy arrays."""
    values = {graph.inputs[0]: torch.from_numpy(np.ascontiguousarray(image, np.float32)).permute(0, 3, 1, 2)}
    run_operators(graph, graph.operators, values)
    return [values[i].numpy() for i in graph.outputs]


def run_operators(graph, operators, values, const=None):
    """Runs `operators` on `values` (tensor index -> NCHW torch tensor, filled in as they run).
    `const` gives each constant as a torch tensor (default: the file's own); a caller that
    passes parameters gets gradients through them."""
    if const is None:
        def const(i):
            return torch.from_numpy(graph.constants[i])

    for op in operators:
        x = values.get(op.inputs[0])
        o = op.options
        if op.kind in ("CONV_2D", "DEPTHWISE_CONV_2D"):
            w = const(op.inputs[1])
            bias = const(op.inputs[2]) if len(op.inputs) > 2 and op.inputs[2] >= 0 else None
            kh = w.shape[1]
            if o["padding"] == Pad.SAME:
                x = _same_pad(x, kh, o["stride"])
            if op.kind == "CONV_2D":
                y = F.conv2d(x, w.permute(0, 3, 1, 2), bias, stride=o["stride"])
            else:
                channels = w.shape[3]
                y = F.conv2d(x, w.permute(3, 0, 1, 2), bias, stride=o["stride"], groups=x.shape[1])
                assert y.shape[1] == channels
            y = _activate(y, o["activation"])
        elif op.kind == "ADD":
            other = values[op.inputs[1]] if op.inputs[1] in values else const(op.inputs[1])
            y = _activate(x + other, o["activation"])
        elif op.kind == "RELU":
            y = F.relu(x)
        elif op.kind == "PRELU":  # alpha is [C], [1, C] or [1, 1, C]: one slope per channel
            alpha = const(op.inputs[1])
            if alpha.numel() != x.shape[1]:
                raise ValueError(f"PRELU: {alpha.numel()} slopes for {x.shape[1]} channels is not run")
            y = torch.where(x >= 0, x, x * alpha.reshape(1, -1, 1, 1))
        elif op.kind == "PAD":
            p = graph.constants[op.inputs[1]]  # NHWC rows of (before, after)
            y = F.pad(x, (int(p[2][0]), int(p[2][1]), int(p[1][0]), int(p[1][1]), int(p[3][0]), int(p[3][1])))
        elif op.kind == "MAX_POOL_2D":
            if o["padding"] == Pad.SAME:
                x = _same_pad(x, o["filter"], o["stride"])
            y = F.max_pool2d(x, o["filter"], o["stride"])
        elif op.kind == "AVERAGE_POOL_2D":
            if o["padding"] != Pad.VALID:
                raise ValueError("AVERAGE_POOL_2D with SAME padding is not run")
            y = F.avg_pool2d(x, o["filter"], o["stride"])
        elif op.kind == "MUL":
            other = values[op.inputs[1]] if op.inputs[1] in values else const(op.inputs[1])
            y = _activate(x * other, o["activation"])
        elif op.kind == "RESHAPE":
            y = x.permute(0, 2, 3, 1).reshape([x.shape[0]] + graph.shapes[op.outputs[0]][1:])  # any batch
            if y.dim() == 4:  # image tensors are held N x C x H x W
                y = y.permute(0, 3, 1, 2)
        elif op.kind == "MEAN":
            if graph.constants[op.inputs[1]].tolist() != [1, 2] or o.get("keep_dims"):
                raise ValueError("only MEAN over height and width is run")
            y = x.mean(dim=(2, 3))
        elif op.kind == "FULLY_CONNECTED":
            bias = const(op.inputs[2]) if len(op.inputs) > 2 and op.inputs[2] >= 0 else None
            if x.dim() == 4:  # flattened in the file's N x H x W x C order
                x = x.permute(0, 2, 3, 1)
            y = _activate(F.linear(x.reshape(x.shape[0], -1), const(op.inputs[1]), bias), o.get("activation", Act.NONE))
        elif op.kind == "SOFTMAX":
            y = torch.softmax(x, dim=-1)
        elif op.kind == "CONCATENATION":
            parts = [values[i] for i in op.inputs]
            if all(p.dim() == 3 for p in parts):
                y = torch.cat(parts, dim=o["axis"])
            elif all(p.dim() == 4 for p in parts):  # image tensors are held N x C x H x W
                y = torch.cat(parts, dim=[0, 2, 3, 1][o["axis"] % 4])
            else:
                raise ValueError("CONCATENATION of mixed ranks is not run")
        values[op.outputs[0]] = y
    return values
