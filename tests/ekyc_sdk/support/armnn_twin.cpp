/*
 * Rewrites a loaded graph as model bytes, with RELU, SUB, MUL and ADD in place of each PRELU.
 * Tensors are added to a ModelSpec first, and twinOf records which new index stands for which old
 * one. Operators follow in graph order, their indices translated through that map and their
 * options rebuilt from the GraphOp fields. A PRELU's output enters the map only when its operator
 * is reached, so operators that read it have to come later in the graph.
 */
#include "armnn_twin.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace ekyc_sdk::testing {

namespace {

using runtime::Activation;
using runtime::GraphOp;
using runtime::OpKind;
using runtime::Padding;

// Whatever is not one of the three clamps is written as NONE, so a new Activation value that
// matters needs its own case here.
tfl::ActivationFunctionType activationOf(Activation activation) {
  switch (activation) {
    case Activation::relu: return tfl::ActivationFunctionType_RELU;
    case Activation::reluN1To1: return tfl::ActivationFunctionType_RELU_N1_TO_1;
    case Activation::relu6: return tfl::ActivationFunctionType_RELU6;
    default: return tfl::ActivationFunctionType_NONE;
  }
}

tfl::Padding paddingOf(const GraphOp& op) { return op.padding == Padding::same ? tfl::Padding_SAME : tfl::Padding_VALID; }

// The operator's code and options as the model states them.
std::pair<tfl::BuiltinOperator, OptionsWriter> codeAndOptions(const runtime::Graph& graph, const GraphOp& op) {
  const auto act = activationOf(op.activation);
  const auto shape = [&](int index) { return graph.tensors[static_cast<std::size_t>(index)].info.shape; };
  switch (op.kind) {
    case OpKind::conv2d:
      return {tfl::BuiltinOperator_CONV_2D,
              conv2dOptions(paddingOf(op), op.strideW, op.strideH, act, op.dilationW, op.dilationH)};
    case OpKind::depthwiseConv2d: {
      // depthwiseOptions is passed no dilation, so a dilated step is refused here rather than
      // written as an undilated one.
      if (op.dilationW != 1 || op.dilationH != 1) throw std::invalid_argument("dilated depthwise steps are not written");
      // The multiplier is worked out from the channel counts at index 3, so both shapes must have
      // four dimensions: 16 output channels over 8 input channels give 2.
      const int multiplier = shape(op.outputs[0])[3] / shape(op.inputs[0])[3];
      return {tfl::BuiltinOperator_DEPTHWISE_CONV_2D, depthwiseOptions(paddingOf(op), op.strideW, op.strideH, multiplier, act)};
    }
    case OpKind::fullyConnected: return {tfl::BuiltinOperator_FULLY_CONNECTED, fullyConnectedOptions(act, op.keepNumDims)};
    case OpKind::add: return {tfl::BuiltinOperator_ADD, binaryOptions(tfl::BuiltinOperator_ADD, act)};
    case OpKind::mul: return {tfl::BuiltinOperator_MUL, binaryOptions(tfl::BuiltinOperator_MUL, act)};
    case OpKind::sub: return {tfl::BuiltinOperator_SUB, binaryOptions(tfl::BuiltinOperator_SUB, act)};
    case OpKind::relu: return {tfl::BuiltinOperator_RELU, {}};
    case OpKind::relu6: return {tfl::BuiltinOperator_RELU6, {}};
    case OpKind::logistic: return {tfl::BuiltinOperator_LOGISTIC, {}};
    case OpKind::softmax: return {tfl::BuiltinOperator_SOFTMAX, softmaxOptions(op.beta)};
    case OpKind::hardSwish: return {tfl::BuiltinOperator_HARD_SWISH, {}};
    case OpKind::maxPool2d:
      return {tfl::BuiltinOperator_MAX_POOL_2D, poolOptions(paddingOf(op), op.strideW, op.strideH, op.filterW, op.filterH, act)};
    case OpKind::averagePool2d:
      return {tfl::BuiltinOperator_AVERAGE_POOL_2D,
              poolOptions(paddingOf(op), op.strideW, op.strideH, op.filterW, op.filterH, act)};
    case OpKind::mean: return {tfl::BuiltinOperator_MEAN, reducerOptions(op.keepDims)};
    case OpKind::pad: return {tfl::BuiltinOperator_PAD, {}};
    // The target shape is read from the output tensor, not from any shape input of the operator.
    case OpKind::reshape: return {tfl::BuiltinOperator_RESHAPE, reshapeOptions(shape(op.outputs[0]))};
    case OpKind::concatenation: return {tfl::BuiltinOperator_CONCATENATION, concatenationOptions(op.axis)};
    // PRELU ends in the throw below; armnnReadableTwin decomposes it before ever asking for a
    // code.
    case OpKind::prelu: break;
  }
  throw std::invalid_argument("no operator code for " + std::string(runtime::opKindName(op.kind)));
}

}  // namespace

// With slope 0.25, x = -2 gives positive 0, negative -2, scaled -0.5 and result -0.5; x = 3 gives
// 3, 0, 0 and 3. The one shape serves all four steps, so it has to be that of x.
int addDecomposedPrelu(ModelSpec& spec, int x, int slopes, const std::vector<int>& shape, const std::string& name) {
  // Adds a step's output tensor and then its operator, and returns the tensor's index so that the
  // next step can read it.
  const auto step = [&](tfl::BuiltinOperator code, std::vector<int> inputs, const char* suffix, OptionsWriter options) {
    const int out = spec.addTensor(name + suffix, shape);
    spec.addOperator(code, std::move(inputs), {out}, std::move(options));
    return out;
  };
  const int positive = step(tfl::BuiltinOperator_RELU, {x}, "/positive", {});
  const int negative = step(tfl::BuiltinOperator_SUB, {x, positive}, "/negative", binaryOptions(tfl::BuiltinOperator_SUB));
  const int scaled = step(tfl::BuiltinOperator_MUL, {negative, slopes}, "/scaled", binaryOptions(tfl::BuiltinOperator_MUL));
  return step(tfl::BuiltinOperator_ADD, {positive, scaled}, "", binaryOptions(tfl::BuiltinOperator_ADD));
}

bool hasPrelu(const runtime::Graph& graph) {
  return std::any_of(graph.ops.begin(), graph.ops.end(), [](const GraphOp& op) { return op.kind == OpKind::prelu; });
}

std::vector<std::uint8_t> armnnReadableTwin(const runtime::Graph& graph) {
  ModelSpec spec;
  // Each tensor of the graph has its twin; a PRELU's output is an ADD's there.
  std::vector<int> twinOf(graph.tensors.size(), -1);
  // Marked in a pass of its own, because the tensor loop below goes by index and cannot tell from
  // a tensor which operator writes it.
  std::vector<bool> preluOutput(graph.tensors.size(), false);
  for (const GraphOp& op : graph.ops) {
    if (op.kind == OpKind::prelu) preluOutput[static_cast<std::size_t>(op.outputs[0])] = true;
  }
  for (std::size_t i = 0; i < graph.tensors.size(); ++i) {
    const runtime::GraphTensor& tensor = graph.tensors[i];
    const Shape& shape = tensor.info.shape;
    if (preluOutput[i]) continue;  // the decomposition's last step writes it, under its name
    if (!tensor.isConstant) {
      twinOf[i] = spec.addTensor(tensor.info.name, shape);
    } else if (tensor.info.type == TensorType::int32) {
      twinOf[i] = spec.addIntConstant(tensor.info.name, shape, tensor.ints);
    } else {
      // Constants of any type but int32 come through here. Only the first elementCount() floats
      // are copied, 6 for a {1, 2, 3} shape, and tensor.floats must hold at least that many.
      const std::vector<float> values(tensor.floats.begin(), tensor.floats.begin() + static_cast<std::ptrdiff_t>(tensor.info.elementCount()));
      twinOf[i] = spec.addConstant(tensor.info.name, shape, values);
    }
  }
  // A negative index, TfLite's mark for an omitted optional input, stays -1 instead of being
  // looked up. If twinOf[4] is 3 and twinOf[7] is 6, {4, 7, -1} becomes {3, 6, -1}. The map is
  // captured by reference, so entries filled in during the operator loop are seen.
  const auto mapped = [&](const std::vector<int>& indices) {
    std::vector<int> out;
    for (int index : indices) out.push_back(index < 0 ? -1 : twinOf[static_cast<std::size_t>(index)]);
    return out;
  };
  for (const GraphOp& op : graph.ops) {
    if (op.kind == OpKind::prelu) {
      const int result = addDecomposedPrelu(spec, twinOf[static_cast<std::size_t>(op.inputs[0])],
                                            twinOf[static_cast<std::size_t>(op.inputs[1])],
                                            graph.tensors[static_cast<std::size_t>(op.outputs[0])].info.shape,
                                            graph.tensors[static_cast<std::size_t>(op.outputs[0])].info.name);
      // From here on, later operators that read the PRELU's output are pointed at the final ADD,
      // including another PRELU chained onto it.
      twinOf[static_cast<std::size_t>(op.outputs[0])] = result;
      continue;
    }
    // The original graph is passed with the original op, since the shapes are looked up by the old
    // indices.
    auto [code, options] = codeAndOptions(graph, op);
    spec.addOperator(code, mapped(op.inputs), mapped(op.outputs), std::move(options));
  }
  // Mapped only after the operator loop: a graph output written by a PRELU would still be -1
  // before it.
  spec.inputs = mapped(graph.inputs);
  spec.outputs = mapped(graph.outputs);
  return buildModel(spec);
}

}  // namespace ekyc_sdk::testing
