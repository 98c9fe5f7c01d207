#pragma once

#include "model_builder.h"

#include <cstdint>
#include <vector>

namespace ekyc_sdk::testing {

std::vector<float> randomValues(std::size_t count, std::uint32_t seed, float scale = 1.0F);

// Writes a model operator by operator; each call adds one operator and returns the index
// of its output tensor. Weights are seeded random values.
struct GraphWriter {
  ModelSpec spec;
  std::uint32_t seed = 1;

  int input(std::vector<int> shape);
  int weights(std::vector<int> shape, float scale = 0.5F);
  int op(tfl::BuiltinOperator code, std::vector<int> inputs, std::vector<int> outShape, OptionsWriter options = {});
  const std::vector<int>& shape(int tensor) const { return spec.tensors[static_cast<std::size_t>(tensor)].shape; }
  std::vector<std::uint8_t> finish(std::vector<int> outputs);

  // Shape-deriving layers (SAME padding), weights scaled to keep activations of order one.
  int conv(int in, int channels, int kernel, int stride, tfl::ActivationFunctionType activation);
  int depthwise(int in, int kernel, int stride, tfl::ActivationFunctionType activation);
  int padChannels(int in, int channels);
  int maxPool2(int in);
  int add(int a, int b, tfl::ActivationFunctionType activation);
  int reshape(int in, std::vector<int> shape);
};

}  // namespace ekyc_sdk::testing
