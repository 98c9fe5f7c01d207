#pragma once

#include "ekyc_sdk/runtime/graph.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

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

}  // namespace ekyc_sdk::runtime
