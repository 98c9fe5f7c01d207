#include "ekyc_sdk/runtime/op_checks.h"

#include "ekyc_sdk/runtime/model_error.h"

#include <algorithm>
#include <set>

namespace ekyc_sdk::runtime {

const char* opKindName(OpKind kind) {
  switch (kind) {
    case OpKind::conv2d: return "CONV_2D";
    case OpKind::depthwiseConv2d: return "DEPTHWISE_CONV_2D";
    case OpKind::fullyConnected: return "FULLY_CONNECTED";
    case OpKind::add: return "ADD";
    case OpKind::mul: return "MUL";
    case OpKind::sub: return "SUB";
    case OpKind::relu: return "RELU";
    case OpKind::relu6: return "RELU6";
    case OpKind::logistic: return "LOGISTIC";
    case OpKind::softmax: return "SOFTMAX";
    case OpKind::hardSwish: return "HARD_SWISH";
    case OpKind::prelu: return "PRELU";
    case OpKind::maxPool2d: return "MAX_POOL_2D";
    case OpKind::averagePool2d: return "AVERAGE_POOL_2D";
    case OpKind::mean: return "MEAN";
    case OpKind::pad: return "PAD";
    case OpKind::reshape: return "RESHAPE";
    case OpKind::concatenation: return "CONCATENATION";
  }
  return "?";
}

namespace {

// Elementwise operands broadcast over at most this many dimensions (XNNPACK's limit).
constexpr std::size_t kMaxBroadcastRank = 6;

class OpChecker {
 public:
  OpChecker(const Graph& graph, const GraphOp& op)
      : _graph(graph), _op(op), _label("operator " + std::to_string(op.index) + " (" + opKindName(op.kind) + ")") {}

  [[noreturn]] void fail(const std::string& reason) const { throw ModelError(_label + ": " + reason); }

  void arity(std::size_t minInputs, std::size_t maxInputs) const {
    if (_op.inputs.size() < minInputs || _op.inputs.size() > maxInputs || _op.outputs.size() != 1) {
      fail("unexpected number of inputs or outputs");
    }
    for (std::size_t i = 0; i < minInputs; ++i) {
      if (_op.inputs[i] < 0) fail("input " + std::to_string(i) + " is missing");
    }
  }

  bool has(std::size_t i) const { return i < _op.inputs.size() && _op.inputs[i] >= 0; }

  const GraphTensor& input(std::size_t i) const { return _graph.tensors[static_cast<std::size_t>(_op.inputs[i])]; }
  const Shape& shape(std::size_t i) const { return input(i).info.shape; }

  const GraphTensor& constant(std::size_t i, TensorType type, const char* what) const {
    const GraphTensor& tensor = input(i);
    if (!tensor.isConstant || tensor.info.type != type) {
      fail(std::string(what) + " must be a constant " + tensorTypeName(type) + " tensor");
    }
    return tensor;
  }

  void floatInput(std::size_t i) const {
    if (input(i).info.type != TensorType::float32) fail("input " + std::to_string(i) + " must be float32");
  }

  void rank(std::size_t i, std::size_t expected) const {
    if (shape(i).size() != expected) fail("input " + std::to_string(i) + " must have rank " + std::to_string(expected));
  }

  void output(const Shape& computed) const {
    const Shape& declared = _graph.tensors[static_cast<std::size_t>(_op.outputs[0])].info.shape;
    if (declared != computed) {
      fail("declared output shape " + shapeText(declared) + " differs from the computed " + shapeText(computed));
    }
  }

  void positiveWindow() const {
    if (_op.strideW < 1 || _op.strideH < 1 || _op.dilationW < 1 || _op.dilationH < 1 || _op.filterW < 1 ||
        _op.filterH < 1) {
      fail("strides, dilations and filter sizes must be positive");
    }
  }

  int windowOutput(int in, int filter, int stride, int dilation) const {
    const long long effective = static_cast<long long>(filter - 1) * dilation + 1;
    if (_op.padding == Padding::same) return static_cast<int>((static_cast<long long>(in) + stride - 1) / stride);
    if (in < effective) fail("the filter is larger than the input");
    return static_cast<int>((in - effective) / stride + 1);
  }

  void optionalBias(std::size_t i, int channels) const {
    if (!has(i)) return;
    const GraphTensor& bias = constant(i, TensorType::float32, "the bias");
    if (bias.info.elementCount() != static_cast<std::size_t>(channels)) fail("the bias does not match the channels");
  }

  const GraphOp& op() const { return _op; }

 private:
  const Graph& _graph;
  const GraphOp& _op;
  std::string _label;
};

void checkConvolution(const OpChecker& c, bool depthwise) {
  c.arity(2, 3);
  c.floatInput(0);
  c.rank(0, 4);
  c.rank(1, 4);
  c.constant(1, TensorType::float32, "the filter");
  c.positiveWindow();
  const Shape& in = c.shape(0);
  const Shape& filter = c.shape(1);
  const int outChannels = filter[depthwise ? 3 : 0];
  if (depthwise) {
    if (filter[0] != 1 || outChannels % in[3] != 0) c.fail("the filter must be [1, height, width, channels x multiplier]");
  } else if (filter[3] != in[3]) {
    c.fail("grouped convolution is not supported: filter depth differs from input channels");
  }
  c.optionalBias(2, outChannels);
  c.output({in[0], c.windowOutput(in[1], filter[1], c.op().strideH, c.op().dilationH),
            c.windowOutput(in[2], filter[2], c.op().strideW, c.op().dilationW), outChannels});
}

void checkFullyConnected(const OpChecker& c) {
  c.arity(2, 3);
  c.floatInput(0);
  c.rank(1, 2);
  c.constant(1, TensorType::float32, "the weights");
  const Shape& in = c.shape(0);
  const int units = c.shape(1)[0];
  const int depth = c.shape(1)[1];
  const std::size_t count = elementCount(in);
  if (count % static_cast<std::size_t>(depth) != 0) c.fail("the input size is not a multiple of the weights' depth");
  c.optionalBias(2, units);
  if (c.op().keepNumDims) {
    if (in.empty() || in.back() != depth) c.fail("the input's last dimension must match the weights");
    Shape out = in;
    out.back() = units;
    c.output(out);
  } else {
    c.output({static_cast<int>(count / static_cast<std::size_t>(depth)), units});
  }
}

void checkBinary(const OpChecker& c) {
  c.arity(2, 2);
  c.floatInput(0);
  c.floatInput(1);
  const Shape& a = c.shape(0);
  const Shape& b = c.shape(1);
  const std::size_t rank = std::max(a.size(), b.size());
  if (rank > kMaxBroadcastRank) c.fail("operands have more than 6 dimensions");
  Shape out(rank, 1);
  for (std::size_t i = 0; i < rank; ++i) {
    const int da = i < rank - a.size() ? 1 : a[i - (rank - a.size())];
    const int db = i < rank - b.size() ? 1 : b[i - (rank - b.size())];
    if (da != db && da != 1 && db != 1) c.fail("operand shapes " + shapeText(a) + " and " + shapeText(b) + " do not broadcast");
    out[i] = std::max(da, db);
  }
  c.output(out);
}

void checkUnary(const OpChecker& c) {
  c.arity(1, 1);
  c.floatInput(0);
  c.output(c.shape(0));
}

// The slope is a constant with one value per channel (the input's last dimension) or a
// single value, any leading dimensions being 1: what a converted PReLU layer carries.
void checkPrelu(const OpChecker& c) {
  c.arity(2, 2);
  c.floatInput(0);
  const GraphTensor& alpha = c.constant(1, TensorType::float32, "the slope");
  const Shape& in = c.shape(0);
  const Shape& slope = alpha.info.shape;
  if (in.empty()) c.fail("the input must have at least one dimension");
  const bool leadingOnes = std::all_of(slope.begin(), slope.end() - (slope.empty() ? 0 : 1), [](int d) { return d == 1; });
  const int last = slope.empty() ? 1 : slope.back();
  if (slope.size() > in.size() || !leadingOnes || (last != 1 && last != in.back())) {
    c.fail("the slope " + shapeText(slope) + " must hold one value or one per channel of the input " + shapeText(in));
  }
  c.output(in);
}

void checkPool(const OpChecker& c) {
  c.arity(1, 1);
  c.floatInput(0);
  c.rank(0, 4);
  c.positiveWindow();
  const Shape& in = c.shape(0);
  c.output({in[0], c.windowOutput(in[1], c.op().filterH, c.op().strideH, 1),
            c.windowOutput(in[2], c.op().filterW, c.op().strideW, 1), in[3]});
}

void checkMean(const OpChecker& c) {
  c.arity(2, 2);
  c.floatInput(0);
  c.rank(0, 4);
  const GraphTensor& axes = c.constant(1, TensorType::int32, "the axes");
  std::set<int> axisSet;
  for (int axis : axes.ints) axisSet.insert(axis < 0 ? axis + 4 : axis);
  if (axisSet != std::set<int>{1, 2}) c.fail("only the mean over height and width is supported");
  const Shape& in = c.shape(0);
  c.output(c.op().keepDims ? Shape{in[0], 1, 1, in[3]} : Shape{in[0], in[3]});
}

void checkPad(const OpChecker& c) {
  c.arity(2, 2);
  c.floatInput(0);
  const Shape& in = c.shape(0);
  const GraphTensor& paddings = c.constant(1, TensorType::int32, "the paddings");
  if (in.size() > 4 || paddings.info.shape != Shape{static_cast<int>(in.size()), 2}) {
    c.fail("paddings must be [rank, 2] for an input of rank 4 or less");
  }
  Shape out = in;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const long long before = paddings.ints[2 * i];
    const long long after = paddings.ints[2 * i + 1];
    if (before < 0 || after < 0 || in[i] + before + after > (1LL << 26)) c.fail("paddings must be small and not negative");
    out[i] = static_cast<int>(in[i] + before + after);
  }
  c.output(out);
}

void checkReshape(const OpChecker& c, const Graph& graph) {
  c.arity(1, 2);
  c.floatInput(0);
  if (c.has(1) && c.input(1).info.type != TensorType::int32) c.fail("the new shape must be int32");
  const Shape& out = graph.tensors[static_cast<std::size_t>(c.op().outputs[0])].info.shape;
  if (elementCount(out) != elementCount(c.shape(0))) c.fail("the output does not hold as many elements as the input");
}

void checkConcatenation(const OpChecker& c) {
  if (c.op().inputs.empty()) c.fail("needs at least one input");
  c.arity(c.op().inputs.size(), c.op().inputs.size());
  const Shape& first = c.shape(0);
  const int rank = static_cast<int>(first.size());
  const int axis = c.op().axis < 0 ? c.op().axis + rank : c.op().axis;
  if (axis < 0 || axis >= rank) c.fail("the axis is outside the inputs' rank");
  Shape out = first;
  out[static_cast<std::size_t>(axis)] = 0;
  for (std::size_t i = 0; i < c.op().inputs.size(); ++i) {
    c.floatInput(i);
    const Shape& shape = c.shape(i);
    if (shape.size() != first.size()) c.fail("inputs differ in rank");
    for (int d = 0; d < rank; ++d) {
      if (d != axis && shape[static_cast<std::size_t>(d)] != first[static_cast<std::size_t>(d)]) {
        c.fail("inputs differ outside the axis");
      }
    }
    out[static_cast<std::size_t>(axis)] += shape[static_cast<std::size_t>(axis)];
  }
  c.output(out);
}

}  // namespace

void checkOp(const Graph& graph, const GraphOp& op) {
  const OpChecker c(graph, op);
  switch (op.kind) {
    case OpKind::conv2d: checkConvolution(c, false); break;
    case OpKind::depthwiseConv2d: checkConvolution(c, true); break;
    case OpKind::fullyConnected: checkFullyConnected(c); break;
    case OpKind::add:
    case OpKind::mul:
    case OpKind::sub: checkBinary(c); break;
    case OpKind::relu:
    case OpKind::relu6:
    case OpKind::logistic:
    case OpKind::softmax:
    case OpKind::hardSwish: checkUnary(c); break;
    case OpKind::prelu: checkPrelu(c); break;
    case OpKind::maxPool2d:
    case OpKind::averagePool2d: checkPool(c); break;
    case OpKind::mean: checkMean(c); break;
    case OpKind::pad: checkPad(c); break;
    case OpKind::reshape: checkReshape(c, graph); break;
    case OpKind::concatenation: checkConcatenation(c); break;
  }
}

}  // namespace ekyc_sdk::runtime
