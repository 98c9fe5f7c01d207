#include "ekyc_sdk/runtime/op_cost.h"

namespace ekyc_sdk::runtime {

namespace {

const Shape& shapeOf(const Graph& graph, int index) { return graph.tensors[static_cast<std::size_t>(index)].info.shape; }

std::string shapeText(const Shape& shape) {
  std::string text;
  for (std::size_t i = shape.size() == 4 ? 1 : 0; i < shape.size(); ++i) {
    if (!text.empty()) text += 'x';
    text += std::to_string(shape[i]);
  }
  return text;
}

}  // namespace

double opFlops(const Graph& graph, const GraphOp& op) {
  const Shape& out = shapeOf(graph, op.outputs[0]);
  const auto outputs = static_cast<double>(elementCount(out));
  switch (op.kind) {
    case OpKind::conv2d: {
      const Shape& filter = shapeOf(graph, op.inputs[1]);  // [out, h, w, in]
      return 2.0 * outputs * static_cast<double>(filter[1] * filter[2] * filter[3]);
    }
    case OpKind::depthwiseConv2d: {
      const Shape& filter = shapeOf(graph, op.inputs[1]);  // [1, h, w, out]
      return 2.0 * outputs * static_cast<double>(filter[1] * filter[2]);
    }
    case OpKind::fullyConnected: {
      const Shape& weights = shapeOf(graph, op.inputs[1]);  // [units, depth]
      return 2.0 * outputs * static_cast<double>(weights[1]);
    }
    case OpKind::add:
    case OpKind::mul:
    case OpKind::sub:
    case OpKind::relu:
    case OpKind::relu6:
    case OpKind::logistic:
    case OpKind::hardSwish:
    case OpKind::prelu:
    case OpKind::softmax: return outputs;
    case OpKind::maxPool2d:
    case OpKind::averagePool2d: return outputs * static_cast<double>(op.filterH * op.filterW);
    case OpKind::mean: return static_cast<double>(elementCount(shapeOf(graph, op.inputs[0])));
    case OpKind::pad:
    case OpKind::reshape:
    case OpKind::concatenation: return 0;
  }
  return 0;
}

double graphFlops(const Graph& graph) {
  double total = 0;
  for (const GraphOp& op : graph.ops) total += opFlops(graph, op);
  return total;
}

std::string opSummary(const Graph& graph, const GraphOp& op) {
  std::string text = opKindName(op.kind);
  if (op.kind == OpKind::conv2d || op.kind == OpKind::depthwiseConv2d) {
    const Shape& filter = shapeOf(graph, op.inputs[1]);
    text += ' ' + std::to_string(filter[1]) + 'x' + std::to_string(filter[2]) + '/' + std::to_string(op.strideH);
  } else if (op.kind == OpKind::maxPool2d || op.kind == OpKind::averagePool2d) {
    text += ' ' + std::to_string(op.filterH) + 'x' + std::to_string(op.filterW) + '/' + std::to_string(op.strideH);
  }
  text += ' ' + shapeText(shapeOf(graph, op.inputs[0]));
  // A binary operator's second operand, which may be broadcast.
  if (op.kind == OpKind::add || op.kind == OpKind::mul || op.kind == OpKind::sub) {
    text += ',' + shapeText(shapeOf(graph, op.inputs[1]));
  }
  return text + '>' + shapeText(shapeOf(graph, op.outputs[0]));
}

}  // namespace ekyc_sdk::runtime
