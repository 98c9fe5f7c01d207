/*
 * Turns the bytes of a .tflite file into a Graph, or throws a ModelError that says what is wrong
 * with it. readGraph verifies the flatbuffer first, then reads the tensors with their constant
 * data, the model's input and output lists and the operators, and last walks the finished graph to
 * check its data flow. The order matters: the index checks need the tensor count, and the data
 * flow check needs the constants that folded DEQUANTIZE operators produce. Constants are copied
 * out, so the graph does not refer to the bytes.
 */
#include "ekyc_sdk/runtime/model_reader.h"

#include "ekyc_sdk/runtime/builtin_operator_names.h"
#include "ekyc_sdk/runtime/float16.h"
#include "ekyc_sdk/runtime/model_error.h"
#include "ekyc_sdk/runtime/op_checks.h"
#include "tflite_subset_generated.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace ekyc_sdk::runtime {
namespace {

constexpr std::uint32_t kSchemaVersion = 3;
// Far above any model this library runs; keeps a hostile file from asking for gigabytes.
constexpr std::size_t kMaxTensorElements = std::size_t{1} << 26;
// Bounds the sum over all tensors, activations as well as constants. At 4 bytes an element 2^27
// elements come to 512 MiB, and two tensors of the largest permitted size already reach the limit.
constexpr std::size_t kMaxTotalElements = std::size_t{1} << 27;

std::string quoted(const std::string& name) { return "'" + name + "'"; }

// A tensor without a name, or with an empty one, is called by its position, such as #7, so that
// error messages can still point to it.
std::string tensorName(const tfl::Tensor& tensor, std::size_t index) {
  if (tensor.name() != nullptr && tensor.name()->size() > 0) return tensor.name()->str();
  return "#" + std::to_string(index);
}

// Returns the stored shape after checking that each dimension is positive and that the element
// count stays within the limit. A tensor without a shape vector is a scalar: its shape is empty
// and its count 1.
Shape readShape(const tfl::Tensor& tensor, const std::string& name) {
  Shape shape;
  std::size_t count = 1;
  if (tensor.shape() != nullptr) {
    for (int dim : *tensor.shape()) {
      if (dim < 0) {
        throw ModelError("tensor " + quoted(name) + " has a dynamic shape; only static shapes are supported");
      }
      if (dim == 0) throw ModelError("tensor " + quoted(name) + " has an empty dimension");
      shape.push_back(dim);
      // Dividing the limit avoids a product that could overflow. 8192 x 8192 is exactly 2^26 and
      // passes; a further dimension of 2 is then compared with 2^26 / 2^26 = 1 and refused. count
      // cannot be 0 here, because empty dimensions were refused above.
      if (static_cast<std::size_t>(dim) > kMaxTensorElements / count) {
        throw ModelError("tensor " + quoted(name) + " is larger than the runtime allows");
      }
      count *= static_cast<std::size_t>(dim);
    }
  }
  // A batch of -1 is the usual converter signature and runs at the stored shape; any
  // other unknown dimension means the model expects to be resized at run time.
  if (const auto* signature = tensor.shape_signature(); signature != nullptr) {
    // Starts at 1 to skip the batch: a signature of -1, 128, 128, 3 passes, while 1, -1, -1, 3 is
    // refused even though the stored shape is static.
    for (flatbuffers::uoffset_t i = 1; i < signature->size(); ++i) {
      if (signature->Get(i) < 0) {
        throw ModelError("tensor " + quoted(name) + " has a dynamic shape; only static shapes are supported");
      }
    }
  }
  return shape;
}

TensorType checkedType(const tfl::Tensor& tensor, const std::string& name) {
  // The cast relies on TensorType using the same numbers as the schema. A value the enum does not
  // name lands in the default branch and is refused.
  const auto type = static_cast<TensorType>(tensor.type());
  switch (type) {
    case TensorType::float32:
    case TensorType::float16:
    case TensorType::int32: return type;
    case TensorType::uint8:
    case TensorType::int8:
    case TensorType::int16:
      throw ModelError("tensor " + quoted(name) + " is quantised (" + tensorTypeName(type) +
                       "); only float32 models are supported");
    default:
      throw ModelError("tensor " + quoted(name) + " has type " + tensorTypeName(type) +
                       ", which the runtime does not support");
  }
}

// Fills floats or ints and marks the tensor constant when its buffer holds data. Needs the
// tensor's name, shape and type to be set already.
void readConstantData(GraphTensor& tensor, const tfl::Buffer& buffer) {
  if (buffer.offset() > 1 || buffer.size() > 0) {
    throw ModelError("tensor " + quoted(tensor.info.name) +
                     " keeps its data outside the flatbuffer, which is not supported");
  }
  const auto* data = buffer.data();
  // No data means the tensor gets its value at run time, as a model input or an operator's result,
  // so it stays non-constant.
  if (data == nullptr || data->size() == 0) return;
  const std::size_t needed = tensor.info.byteSize();
  // The exact match is what bounds the copies below: they read `needed` bytes, or two per element,
  // from the file and trust the shape for the length.
  if (data->size() != needed) {
    throw ModelError("tensor " + quoted(tensor.info.name) + " has " + std::to_string(data->size()) +
                     " bytes of data, but its shape " + shapeText(tensor.info.shape) + " of " +
                     tensorTypeName(tensor.info.type) + " needs " + std::to_string(needed));
  }
  const std::size_t count = tensor.info.elementCount();
  tensor.isConstant = true;
  // The bytes may sit at any alignment, so they are copied, never cast in place.
  switch (tensor.info.type) {
    case TensorType::float32:
      // The kSlackFloats extra zeros keep a vector read that runs a little past the last value
      // inside the allocation. The values themselves occupy only the first `count` floats.
      tensor.floats.assign(count + kSlackFloats, 0.0F);
      std::memcpy(tensor.floats.data(), data->data(), needed);
      break;
    case TensorType::float16:
      tensor.floats.assign(count + kSlackFloats, 0.0F);
      for (std::size_t i = 0; i < count; ++i) {
        std::uint16_t half = 0;
        std::memcpy(&half, data->data() + 2 * i, 2);
        // Half floats are widened here, at load, although the tensor's type stays float16;
        // foldDequantize later only has to copy the floats.
        tensor.floats[i] = halfToFloat(half);
      }
      break;
    // checkedType has let through only float32, float16 and int32, so this branch handles int32.
    default:
      tensor.ints.resize(count);
      std::memcpy(tensor.ints.data(), data->data(), needed);
      break;
  }
}

std::vector<GraphTensor> readTensors(const tfl::Model& model, const tfl::SubGraph& subgraph) {
  if (subgraph.tensors() == nullptr) throw ModelError("the model's subgraph has no tensors");
  const auto* buffers = model.buffers();
  const std::size_t bufferCount = buffers == nullptr ? 0 : buffers->size();
  std::vector<GraphTensor> tensors;
  std::size_t totalElements = 0;
  for (flatbuffers::uoffset_t i = 0; i < subgraph.tensors()->size(); ++i) {
    const tfl::Tensor& source = *subgraph.tensors()->Get(i);
    GraphTensor tensor;
    tensor.info.name = tensorName(source, i);
    tensor.info.shape = readShape(source, tensor.info.name);
    tensor.info.type = checkedType(source, tensor.info.name);
    if (source.is_variable()) throw ModelError("tensor " + quoted(tensor.info.name) + " is a variable; not supported");
    if (source.sparsity() != nullptr) throw ModelError("tensor " + quoted(tensor.info.name) + " is sparse; not supported");
    // The flatbuffer verifier checks structure, not whether an index stored in one table fits
    // another, so the bounds are tested here. Buffer 0 in a model without any buffers is accepted
    // as a tensor without data.
    if (source.buffer() >= bufferCount) {
      if (source.buffer() != 0) {
        throw ModelError("tensor " + quoted(tensor.info.name) + " refers to buffer " +
                         std::to_string(source.buffer()) + ", but the model has " +
                         std::to_string(bufferCount) + " buffers");
      }
    } else {
      readConstantData(tensor, *buffers->Get(source.buffer()));
    }
    // Checked after each tensor, so the sum cannot overflow: it exceeds the limit by at most one
    // tensor, itself no larger than kMaxTensorElements.
    totalElements += tensor.info.elementCount();
    if (totalElements > kMaxTotalElements) throw ModelError("the model's tensors are larger than the runtime allows");
    tensors.push_back(std::move(tensor));
  }
  return tensors;
}

// Maps the schema's operator codes to the runtime's kinds, with no value for the rest. DEQUANTIZE
// is absent because readOperators folds it away before asking.
std::optional<OpKind> opKindFor(int code) {
  switch (code) {
    case tfl::BuiltinOperator_CONV_2D: return OpKind::conv2d;
    case tfl::BuiltinOperator_DEPTHWISE_CONV_2D: return OpKind::depthwiseConv2d;
    case tfl::BuiltinOperator_FULLY_CONNECTED: return OpKind::fullyConnected;
    case tfl::BuiltinOperator_ADD: return OpKind::add;
    case tfl::BuiltinOperator_MUL: return OpKind::mul;
    case tfl::BuiltinOperator_SUB: return OpKind::sub;
    case tfl::BuiltinOperator_RELU: return OpKind::relu;
    case tfl::BuiltinOperator_RELU6: return OpKind::relu6;
    case tfl::BuiltinOperator_LOGISTIC: return OpKind::logistic;
    case tfl::BuiltinOperator_SOFTMAX: return OpKind::softmax;
    case tfl::BuiltinOperator_HARD_SWISH: return OpKind::hardSwish;
    case tfl::BuiltinOperator_PRELU: return OpKind::prelu;
    case tfl::BuiltinOperator_MAX_POOL_2D: return OpKind::maxPool2d;
    case tfl::BuiltinOperator_AVERAGE_POOL_2D: return OpKind::averagePool2d;
    case tfl::BuiltinOperator_MEAN: return OpKind::mean;
    case tfl::BuiltinOperator_PAD: return OpKind::pad;
    case tfl::BuiltinOperator_RESHAPE: return OpKind::reshape;
    case tfl::BuiltinOperator_CONCATENATION: return OpKind::concatenation;
    default: return std::nullopt;
  }
}

std::string opLabel(std::size_t index, const std::string& name) {
  return "operator " + std::to_string(index) + " (" + name + ")";
}

Activation activationOf(tfl::ActivationFunctionType type, const std::string& label) {
  switch (type) {
    case tfl::ActivationFunctionType_NONE: return Activation::none;
    case tfl::ActivationFunctionType_RELU: return Activation::relu;
    case tfl::ActivationFunctionType_RELU_N1_TO_1: return Activation::reluN1To1;
    case tfl::ActivationFunctionType_RELU6: return Activation::relu6;
    default:
      throw ModelError(label + ": fused activation " + std::to_string(static_cast<int>(type)) +
                       " (TANH or SIGN_BIT) is not supported");
  }
}

// The width comes before the height in the parameters. Both are plain ints, so swapping them at a
// call would compile and go unnoticed on square strides.
void readWindow(GraphOp& op, tfl::Padding padding, int strideW, int strideH, const std::string& label) {
  if (padding != tfl::Padding_SAME && padding != tfl::Padding_VALID) throw ModelError(label + ": unknown padding");
  op.padding = padding == tfl::Padding_SAME ? Padding::same : Padding::valid;
  op.strideW = strideW;
  op.strideH = strideH;
}

// CONV_2D and DEPTHWISE_CONV_2D options share these fields (the depth multiplier is
// derived from the filter instead).
template <typename ConvolutionOptions>
void readConvolution(GraphOp& op, const ConvolutionOptions* options, const std::string& label) {
  // Without an options table the operator keeps the defaults of GraphOp.
  if (options == nullptr) return;
  readWindow(op, options->padding(), options->stride_w(), options->stride_h(), label);
  op.dilationW = options->dilation_w_factor();
  op.dilationH = options->dilation_h_factor();
  op.activation = activationOf(options->fused_activation_function(), label);
}

// Each builtin_options_as_ accessor returns null when the file holds no options or options of
// another type; the operator then keeps the defaults of GraphOp. Kinds not listed have no options
// that are read.
void readOptions(GraphOp& op, const tfl::Operator& source, const std::string& label) {
  switch (op.kind) {
    case OpKind::conv2d: readConvolution(op, source.builtin_options_as_Conv2DOptions(), label); break;
    case OpKind::depthwiseConv2d:
      readConvolution(op, source.builtin_options_as_DepthwiseConv2DOptions(), label);
      break;
    case OpKind::maxPool2d:
    case OpKind::averagePool2d:
      if (const auto* o = source.builtin_options_as_Pool2DOptions()) {
        readWindow(op, o->padding(), o->stride_w(), o->stride_h(), label);
        op.filterW = o->filter_width();
        op.filterH = o->filter_height();
        op.activation = activationOf(o->fused_activation_function(), label);
      }
      break;
    case OpKind::fullyConnected:
      if (const auto* o = source.builtin_options_as_FullyConnectedOptions()) {
        if (o->weights_format() != tfl::FullyConnectedOptionsWeightsFormat_DEFAULT) {
          throw ModelError(label + ": shuffled weights are not supported");
        }
        op.activation = activationOf(o->fused_activation_function(), label);
        op.keepNumDims = o->keep_num_dims();
      }
      break;
    case OpKind::softmax:
      if (const auto* o = source.builtin_options_as_SoftmaxOptions()) op.beta = o->beta();
      break;
    case OpKind::concatenation:
      if (const auto* o = source.builtin_options_as_ConcatenationOptions()) {
        op.axis = o->axis();
        op.activation = activationOf(o->fused_activation_function(), label);
      }
      break;
    case OpKind::add:
      if (const auto* o = source.builtin_options_as_AddOptions()) op.activation = activationOf(o->fused_activation_function(), label);
      break;
    case OpKind::mul:
      if (const auto* o = source.builtin_options_as_MulOptions()) op.activation = activationOf(o->fused_activation_function(), label);
      break;
    case OpKind::sub:
      if (const auto* o = source.builtin_options_as_SubOptions()) op.activation = activationOf(o->fused_activation_function(), label);
      break;
    case OpKind::mean:
      if (const auto* o = source.builtin_options_as_ReducerOptions()) op.keepDims = o->keep_dims();
      break;
    default: break;
  }
}

// Flatbuffers gives null for a vector that the file leaves out; it is treated as an empty list.
std::vector<int> indexList(const flatbuffers::Vector<std::int32_t>* list) {
  if (list == nullptr) return {};
  return {list->begin(), list->end()};
}

void checkIndices(const std::vector<int>& indices, std::size_t tensorCount, bool optionalAllowed,
                  const std::string& label) {
  for (int index : indices) {
    // -1 marks an optional input that is left out, such as a convolution's bias. It is accepted
    // for operator inputs only, not for outputs or the model's own lists.
    if (index == -1 && optionalAllowed) continue;
    // The negative test must come first: cast to size_t, a negative index would turn into a huge
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= tensorCount) {
      throw ModelError(label + " refers to tensor " + std::to_string(index) + ", but the subgraph has " +
                       std::to_string(tensorCount) + " tensors");
    }
  }
}

// DEQUANTIZE of a float16 constant (how the published face models store their weights)
// becomes a float32 constant at load.
void foldDequantize(Graph& graph, const std::vector<int>& inputs, const std::vector<int>& outputs,
                    const std::string& label) {
  // checkIndices lets -1 through for inputs, so a negative index has to be refused here before it
  // is used.
  if (inputs.size() != 1 || outputs.size() != 1 || inputs[0] < 0) throw ModelError(label + ": needs one input and one output");
  // Source and target cannot be the same tensor once the checks below pass, since one must be
  // float16 and the other float32.
  const GraphTensor& source = graph.tensors[static_cast<std::size_t>(inputs[0])];
  GraphTensor& target = graph.tensors[static_cast<std::size_t>(outputs[0])];
  if (!source.isConstant || source.info.type != TensorType::float16) {
    throw ModelError(label + ": only float16 constants can be dequantised");
  }
  if (target.info.type != TensorType::float32 || target.info.shape != source.info.shape || target.isConstant) {
    throw ModelError(label + ": output must be a float32 tensor of the input's shape");
  }
  // Copied rather than moved, so that another DEQUANTIZE may read the same constant. The copy
  // brings the slack floats along.
  target.floats = source.floats;
  target.isConstant = true;
}

int builtinCodeOf(const tfl::OperatorCode& code) {
  // Older files carry the code only in the byte field, newer ones in both.
  return std::max(static_cast<int>(code.deprecated_builtin_code()), static_cast<int>(code.builtin_code()));
}

// Appends the operators in file order, which is also the order checkDataFlow follows. The tensors
// must have been read before, as the index checks use their count and folding changes them.
void readOperators(Graph& graph, const tfl::Model& model, const tfl::SubGraph& subgraph) {
  if (subgraph.operators() == nullptr) return;
  const auto* codes = model.operator_codes();
  const std::size_t codeCount = codes == nullptr ? 0 : codes->size();
  for (flatbuffers::uoffset_t i = 0; i < subgraph.operators()->size(); ++i) {
    const tfl::Operator& source = *subgraph.operators()->Get(i);
    if (source.opcode_index() >= codeCount) {
      throw ModelError("operator " + std::to_string(i) + " refers to operator code " +
                       std::to_string(source.opcode_index()) + ", but the model has " + std::to_string(codeCount));
    }
    const tfl::OperatorCode& code = *codes->Get(source.opcode_index());
    const int builtin = builtinCodeOf(code);
    // Custom operators are refused by their own name before the general test, which could only
    // report the code.
    if (builtin == tfl::BuiltinOperator_CUSTOM) {
      const std::string name = code.custom_code() != nullptr ? code.custom_code()->str() : "";
      throw ModelError("operator " + std::to_string(i) + " is the custom operator '" + name + "', which is not supported");
    }
    const std::string label = opLabel(i, builtinOperatorLabel(builtin));
    std::vector<int> inputs = indexList(source.inputs());
    std::vector<int> outputs = indexList(source.outputs());
    checkIndices(inputs, graph.tensors.size(), true, label);
    checkIndices(outputs, graph.tensors.size(), false, label);
    if (builtin == tfl::BuiltinOperator_DEQUANTIZE) {
      foldDequantize(graph, inputs, outputs, label);
      // A folded operator adds nothing to graph.ops; its output is now a constant that later
      // operators read directly.
      continue;
    }
    const std::optional<OpKind> kind = opKindFor(builtin);
    if (!kind) throw ModelError(label + " is not supported by the runtime");
    GraphOp op;
    op.kind = *kind;
    // Keeps the position in the file for error messages. It can differ from the position in
    // graph.ops: if operator 0 is a folded DEQUANTIZE, operator 1 becomes ops[0] with index 1.
    op.index = i;
    op.inputs = std::move(inputs);
    op.outputs = std::move(outputs);
    // Must follow the assignment of op.kind, which decides which options table is read.
    readOptions(op, source, label);
    graph.ops.push_back(std::move(op));
  }
}

// Every tensor an operator reads exists by then (a constant, a graph input or an earlier
// output); every tensor it writes is written once, and is a float32 activation.
void checkDataFlow(const Graph& graph) {
  std::vector<bool> ready(graph.tensors.size(), false);
  // Outputs of folded DEQUANTIZE operators are constants by now, so they count as ready although
  // no operator in graph.ops writes them.
  for (std::size_t i = 0; i < graph.tensors.size(); ++i) ready[i] = graph.tensors[i].isConstant;
  for (int input : graph.inputs) ready[static_cast<std::size_t>(input)] = true;
  for (const GraphOp& op : graph.ops) {
    const std::string label = opLabel(op.index, opKindName(op.kind));
    for (int input : op.inputs) {
      if (input < 0) continue;
      const GraphTensor& tensor = graph.tensors[static_cast<std::size_t>(input)];
      // Inputs are tested before the operator's outputs are marked ready, so an operator that
      // reads its own output is refused as well.
      if (!ready[static_cast<std::size_t>(input)]) {
        throw ModelError(label + " reads tensor '" + tensor.info.name + "' before anything writes it");
      }
      if (tensor.info.type == TensorType::float16) {
        throw ModelError(label + " reads the FLOAT16 tensor '" + tensor.info.name + "' directly; not supported");
      }
    }
    for (int output : op.outputs) {
      const GraphTensor& tensor = graph.tensors[static_cast<std::size_t>(output)];
      // Covers constants, model inputs, results of earlier operators and a tensor listed twice
      // among this operator's own outputs.
      if (ready[static_cast<std::size_t>(output)]) {
        throw ModelError(label + " writes tensor '" + tensor.info.name + "', which already has a value");
      }
      if (tensor.info.type != TensorType::float32) {
        throw ModelError(label + " writes the " + tensorTypeName(tensor.info.type) + " tensor '" +
                         tensor.info.name + "'; only float32 results are supported");
      }
      ready[static_cast<std::size_t>(output)] = true;
    }
    // Runs once the operator's tensor indices, order and result types have been verified, and in
    // graph order, so a file with several faults reports the earliest operator's.
    checkOp(graph, op);
  }
  for (int output : graph.outputs) {
    const GraphTensor& tensor = graph.tensors[static_cast<std::size_t>(output)];
    // Ready includes constants and model inputs, so a model output may be one of those without any
    // operator writing it.
    if (!ready[static_cast<std::size_t>(output)]) throw ModelError("model output '" + tensor.info.name + "' is never written");
    if (tensor.info.type != TensorType::float32) throw ModelError("model output '" + tensor.info.name + "' is not float32");
  }
}

// Relies on readTensors having set isConstant and the types. Both lists must be non-empty, and a
// model input must not carry data, since its values are to come from the caller.
void readGraphIo(Graph& graph, const tfl::SubGraph& subgraph) {
  graph.inputs = indexList(subgraph.inputs());
  graph.outputs = indexList(subgraph.outputs());
  checkIndices(graph.inputs, graph.tensors.size(), false, "the model's input list");
  checkIndices(graph.outputs, graph.tensors.size(), false, "the model's output list");
  if (graph.inputs.empty() || graph.outputs.empty()) throw ModelError("the model has no inputs or no outputs");
  for (int input : graph.inputs) {
    const GraphTensor& tensor = graph.tensors[static_cast<std::size_t>(input)];
    if (tensor.isConstant || tensor.info.type != TensorType::float32) {
      throw ModelError("model input '" + tensor.info.name + "' must be a float32 tensor without data");
    }
  }
}

}  // namespace

Graph readGraph(std::span<const std::uint8_t> bytes) {
  // A flatbuffer starts with a 4-byte root offset followed by the 4-byte identifier. The
  // identifier test below reads bytes 4 to 7 without knowing the length, so this check has to come
  // first.
  if (bytes.size() < 8) throw ModelError("the file is too short to be a TensorFlow Lite model");
  if (!tfl::ModelBufferHasIdentifier(bytes.data())) {
    throw ModelError("not a TensorFlow Lite model: the file identifier is not \"TFL3\"");
  }
  flatbuffers::Verifier verifier(bytes.data(), bytes.size());
  // GetModel only casts the bytes, and the accessors follow the offsets stored in them.
  // Verification has to succeed before any field is read, or a damaged offset could lead outside
  // the buffer.
  if (!tfl::VerifyModelBuffer(verifier)) {
    throw ModelError("the model file is damaged or truncated: its structure does not verify");
  }
  const tfl::Model& model = *tfl::GetModel(bytes.data());
  if (model.version() != kSchemaVersion) {
    throw ModelError("model schema version " + std::to_string(model.version()) + " is not supported (expected 3)");
  }
  if (model.subgraphs() == nullptr || model.subgraphs()->size() == 0) throw ModelError("the model has no subgraph");
  // Only the first subgraph is read; further ones are ignored without an error.
  const tfl::SubGraph& subgraph = *model.subgraphs()->Get(0);

  Graph graph;
  graph.tensors = readTensors(model, subgraph);
  // Runs before readOperators, so a model with a faulty input or output list is refused before its
  // operators are looked at.
  readGraphIo(graph, subgraph);
  readOperators(graph, model, subgraph);
  checkDataFlow(graph);
  return graph;
}

}  // namespace ekyc_sdk::runtime
