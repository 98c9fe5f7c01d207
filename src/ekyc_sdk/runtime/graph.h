#pragma once

#include "ekyc_sdk/runtime/tensor_info.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ekyc_sdk::runtime {

// XNNPACK may read up to 16 bytes past the end of an input, the fused kernels' 8-lane
// loads up to 28; every float buffer carries that much zeroed slack.
inline constexpr std::size_t kSlackFloats = 8;

enum class OpKind {
  conv2d,
  depthwiseConv2d,
  fullyConnected,
  add,
  mul,
  sub,
  relu,
  relu6,
  logistic,
  softmax,
  hardSwish,
  prelu,
  maxPool2d,
  averagePool2d,
  mean,
  pad,
  reshape,
  concatenation,
};

const char* opKindName(OpKind kind);

enum class Activation { none, relu, reluN1To1, relu6 };
enum class Padding { same, valid };

struct GraphTensor {
  TensorInfo info;  // float32 or int32 once float16 constants are folded
  bool isConstant = false;
  std::vector<float> floats;         // constant float32 data, plus slack
  std::vector<std::int32_t> ints;    // constant int32 data
};

struct GraphOp {
  OpKind kind = OpKind::add;
  std::size_t index = 0;  // position in the file, for messages
  std::vector<int> inputs;  // -1 marks an absent optional input
  std::vector<int> outputs;
  Padding padding = Padding::same;
  int strideW = 1;
  int strideH = 1;
  int dilationW = 1;
  int dilationH = 1;
  int filterW = 1;
  int filterH = 1;
  Activation activation = Activation::none;
  float beta = 1.0F;
  int axis = 0;
  bool keepDims = false;
  bool keepNumDims = false;
};

// A model as the runtime executes it: float32 tensors, constants decoded, operators in
// execution order, every shape checked.
struct Graph {
  std::vector<GraphTensor> tensors;
  std::vector<GraphOp> ops;
  std::vector<int> inputs;
  std::vector<int> outputs;
};

}  // namespace ekyc_sdk::runtime
