"""Writes .tflite files with the verification library's own model schema.

The schema (src/ekyc_sdk/runtime/tflite_subset.fbs) is compiled to Python by flatc on first
use, so the writer and the runtime's reader can never disagree about field ids.
"""

import os
import subprocess
import sys
import tempfile

import flatbuffers
import numpy as np

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCHEMA = os.path.join(REPO, "src", "ekyc_sdk", "runtime", "tflite_subset.fbs")


def _load_schema():
    out = tempfile.mkdtemp(prefix="ekyc_tfl_")
    subprocess.run([os.environ.get("FLATC", "flatc"), "--python", "-o", out, SCHEMA], check=True)
    sys.path.insert(0, out)
    from ekyc_sdk import tfl  # noqa: E402  (generated just above)
    import importlib

    names = ["Model", "SubGraph", "Tensor", "Buffer", "Operator", "OperatorCode", "BuiltinOperator",
             "BuiltinOptions", "TensorType", "Padding", "ActivationFunctionType", "Conv2DOptions",
             "DepthwiseConv2DOptions", "Pool2DOptions", "FullyConnectedOptions", "SoftmaxOptions",
             "ConcatenationOptions", "AddOptions", "ReshapeOptions", "PadOptions", "ReducerOptions", "MulOptions"]
    return {n: importlib.import_module("ekyc_sdk.tfl." + n) for n in names}, tfl


_S, _ = _load_schema()


def schema():
    """The generated schema modules by table name (for readers of .tflite files)."""
    return _S


Op = _S["BuiltinOperator"].BuiltinOperator
if not hasattr(Op, "PRELU"):  # TensorFlow Lite's code; written even before the runtime's schema names it
    Op.PRELU = 54
Act = _S["ActivationFunctionType"].ActivationFunctionType
Pad = _S["Padding"].Padding
_Opt = _S["BuiltinOptions"].BuiltinOptions
_Type = _S["TensorType"].TensorType


def _vector(b, start, values, prepend="PrependInt32"):
    """A vector of int32 values (or, with prepend="PrependUOffsetTRelative", of offsets)."""
    start(b, len(values))
    for v in reversed(values):
        getattr(b, prepend)(v)
    return b.EndVector()


def _table(b, name, **fields):
    """Writes one options table `name` with its fields; returns (union type, offset)."""
    m = _S[name]
    getattr(m, name + "Start")(b)
    for field, value in fields.items():
        getattr(m, name + "Add" + field)(b, value)
    return getattr(_Opt, name), getattr(m, name + "End")(b)


def _options(b, kind, o):
    """Writes one operator's options table; returns (union type, offset)."""
    activation = o.get("activation", Act.NONE)
    if kind == Op.CONV_2D:
        return _table(b, "Conv2DOptions", Padding=o.get("padding", Pad.SAME), StrideW=o.get("stride", 1),
                      StrideH=o.get("stride", 1), FusedActivationFunction=activation)
    if kind == Op.DEPTHWISE_CONV_2D:
        return _table(b, "DepthwiseConv2DOptions", Padding=o.get("padding", Pad.SAME), StrideW=o.get("stride", 1),
                      StrideH=o.get("stride", 1), DepthMultiplier=o.get("multiplier", 1),
                      FusedActivationFunction=activation)
    if kind in (Op.MAX_POOL_2D, Op.AVERAGE_POOL_2D):
        return _table(b, "Pool2DOptions", Padding=o.get("padding", Pad.VALID), StrideW=o["stride"], StrideH=o["stride"],
                      FilterWidth=o["filter"], FilterHeight=o["filter"])
    if kind == Op.FULLY_CONNECTED:
        return _table(b, "FullyConnectedOptions", FusedActivationFunction=activation)
    if kind == Op.SOFTMAX:
        return _table(b, "SoftmaxOptions", Beta=1.0)
    if kind == Op.CONCATENATION:
        return _table(b, "ConcatenationOptions", Axis=o["axis"])
    if kind == Op.ADD:
        return _table(b, "AddOptions", FusedActivationFunction=activation)
    if kind == Op.MUL:
        return _table(b, "MulOptions", FusedActivationFunction=activation)
    if kind == Op.RESHAPE:
        shape = _vector(b, _S["ReshapeOptions"].ReshapeOptionsStartNewShapeVector, o["shape"])
        return _table(b, "ReshapeOptions", NewShape=shape)
    if kind == Op.PAD:
        return _table(b, "PadOptions")
    if kind == Op.MEAN:
        return _table(b, "ReducerOptions", KeepDims=o.get("keep_dims", False))
    return _Opt.NONE, 0


class Graph:
    """One subgraph built operator by operator; float32 activations, float32/int32 constants."""

    def __init__(self, description):
        self.description = description
        self.tensors = []  # (name, shape, type, data bytes or None)
        self.operators = []  # (code, inputs, outputs, options dict)
        self.inputs = []
        self.outputs = []

    def _add(self, name, shape, ttype, data):
        self.tensors.append((name, [int(d) for d in shape], ttype, data))
        return len(self.tensors) - 1

    def input(self, name, shape):
        index = self._add(name, shape, _Type.FLOAT32, None)
        self.inputs.append(index)
        return index

    def tensor(self, name, shape):
        return self._add(name, shape, _Type.FLOAT32, None)

    def constant(self, name, array):
        array = np.ascontiguousarray(array)
        if array.dtype.kind == "i":
            return self._add(name, array.shape, _Type.INT32, array.astype("<i4").tobytes())
        return self._add(name, array.shape, _Type.FLOAT32, array.astype("<f4").tobytes())

    def shape(self, tensor):
        return self.tensors[tensor][1]

    def op(self, code, inputs, name, out_shape, **options):
        out = self.tensor(name, out_shape)
        self.operators.append((code, list(inputs), [out], options))
        return out

    def finish(self, outputs):
        self.outputs = list(outputs)
        return self._serialise()

    def _serialise(self):
        S = _S
        b = flatbuffers.Builder(1 << 20)
        # Buffer 0 is the empty buffer every tensor without data points at.
        buffer_offsets = []
        tensor_buffer = []
        S["Buffer"].BufferStart(b)
        buffer_offsets.append(S["Buffer"].BufferEnd(b))
        for _, _, _, data in self.tensors:
            if data is None:
                tensor_buffer.append(0)
                continue
            b.StartVector(1, len(data), 16)
            b.head = b.head - len(data)
            b.Bytes[b.head:b.head + len(data)] = data
            vec = b.EndVector()
            S["Buffer"].BufferStart(b)
            S["Buffer"].BufferAddData(b, vec)
            buffer_offsets.append(S["Buffer"].BufferEnd(b))
            tensor_buffer.append(len(buffer_offsets) - 1)

        tensor_offsets = []
        for (name, shape, ttype, _), buf in zip(self.tensors, tensor_buffer):
            name_off = b.CreateString(name)
            shape_off = _vector(b, S["Tensor"].TensorStartShapeVector, shape)
            S["Tensor"].TensorStart(b)
            S["Tensor"].TensorAddShape(b, shape_off)
            S["Tensor"].TensorAddType(b, ttype)
            S["Tensor"].TensorAddBuffer(b, buf)
            S["Tensor"].TensorAddName(b, name_off)
            tensor_offsets.append(S["Tensor"].TensorEnd(b))

        codes = []
        for code, _, _, _ in self.operators:
            if code not in codes:
                codes.append(code)
        code_offsets = []
        for code in codes:
            S["OperatorCode"].OperatorCodeStart(b)
            S["OperatorCode"].OperatorCodeAddDeprecatedBuiltinCode(b, min(code, 127))
            S["OperatorCode"].OperatorCodeAddVersion(b, 1)
            S["OperatorCode"].OperatorCodeAddBuiltinCode(b, code)
            code_offsets.append(S["OperatorCode"].OperatorCodeEnd(b))

        op_offsets = []
        for code, inputs, outputs, options in self.operators:
            in_off = _vector(b, S["Operator"].OperatorStartInputsVector, inputs)
            out_off = _vector(b, S["Operator"].OperatorStartOutputsVector, outputs)
            opt_type, opt_off = _options(b, code, options)
            S["Operator"].OperatorStart(b)
            S["Operator"].OperatorAddOpcodeIndex(b, codes.index(code))
            S["Operator"].OperatorAddInputs(b, in_off)
            S["Operator"].OperatorAddOutputs(b, out_off)
            if opt_type:
                S["Operator"].OperatorAddBuiltinOptionsType(b, opt_type)
                S["Operator"].OperatorAddBuiltinOptions(b, opt_off)
            op_offsets.append(S["Operator"].OperatorEnd(b))

        sg = S["SubGraph"]
        tensors_vec = _vector(b, sg.SubGraphStartTensorsVector, tensor_offsets, "PrependUOffsetTRelative")
        inputs_vec = _vector(b, sg.SubGraphStartInputsVector, self.inputs)
        outputs_vec = _vector(b, sg.SubGraphStartOutputsVector, self.outputs)
        ops_vec = _vector(b, sg.SubGraphStartOperatorsVector, op_offsets, "PrependUOffsetTRelative")
        sg_name = b.CreateString("main")
        sg.SubGraphStart(b)
        sg.SubGraphAddTensors(b, tensors_vec)
        sg.SubGraphAddInputs(b, inputs_vec)
        sg.SubGraphAddOutputs(b, outputs_vec)
        sg.SubGraphAddOperators(b, ops_vec)
        sg.SubGraphAddName(b, sg_name)
        subgraph = sg.SubGraphEnd(b)

        m = S["Model"]
        codes_vec = _vector(b, m.ModelStartOperatorCodesVector, code_offsets, "PrependUOffsetTRelative")
        subgraphs_vec = _vector(b, m.ModelStartSubgraphsVector, [subgraph], "PrependUOffsetTRelative")
        buffers_vec = _vector(b, m.ModelStartBuffersVector, buffer_offsets, "PrependUOffsetTRelative")
        description = b.CreateString(self.description)
        m.ModelStart(b)
        m.ModelAddVersion(b, 3)
        m.ModelAddOperatorCodes(b, codes_vec)
        m.ModelAddSubgraphs(b, subgraphs_vec)
        m.ModelAddDescription(b, description)
        m.ModelAddBuffers(b, buffers_vec)
        b.Finish(m.ModelEnd(b), file_identifier=b"TFL3")
        return bytes(b.Output())
