#pragma once

#include "ekyc_sdk/runtime/graph.h"
#include "ekyc_sdk/runtime/kernels/graph_readers.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace ekyc_sdk::runtime {

// The output range a fused activation clamps to.
inline std::pair<float, float> activationRange(Activation activation) {
  constexpr float infinity = std::numeric_limits<float>::infinity();
  switch (activation) {
    case Activation::relu: return {0.0F, infinity};
    case Activation::reluN1To1: return {-1.0F, 1.0F};
    case Activation::relu6: return {0.0F, 6.0F};
    default: return {-infinity, infinity};
  }
}

inline void applyActivation(Activation activation, float* values, std::size_t count) {
  if (activation == Activation::none) return;
  const auto [low, high] = activationRange(activation);
  for (std::size_t i = 0; i < count; ++i) values[i] = std::clamp(values[i], low, high);
}

// The PRELU at operator `i`, when it reads `value` and nothing else does: a kernel writing
// `value` may apply it as it stores (its slopes from preluSlopes).
inline bool foldablePrelu(const Graph& graph, std::size_t i, int value) {
  return i < graph.ops.size() && graph.ops[i].kind == OpKind::prelu && graph.ops[i].inputs[0] == value &&
         otherReaders(graph, value, i) == 0;
}

// A PRELU's slope for each of its input's channels (a single slope repeated).
inline std::vector<float> preluSlopes(const Graph& graph, const GraphOp& op) {
  const GraphTensor& alpha = graph.tensors[static_cast<std::size_t>(op.inputs[1])];
  const Shape& in = graph.tensors[static_cast<std::size_t>(op.inputs[0])].info.shape;
  const auto channels = static_cast<std::size_t>(in.back());
  if (alpha.info.elementCount() == 1) return std::vector<float>(channels, alpha.floats[0]);
  return {alpha.floats.begin(), alpha.floats.begin() + static_cast<std::ptrdiff_t>(channels)};
}

}  // namespace ekyc_sdk::runtime
