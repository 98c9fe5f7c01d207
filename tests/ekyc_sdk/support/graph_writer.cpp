#include "graph_writer.h"

#include <cmath>
#include <random>

namespace ekyc_sdk::testing {

std::vector<float> randomValues(std::size_t count, std::uint32_t seed, float scale) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> distribution(-scale, scale);
  std::vector<float> values(count);
  for (float& value : values) value = distribution(generator);
  return values;
}

namespace {

std::size_t countOf(const std::vector<int>& shape) {
  std::size_t count = 1;
  for (int dim : shape) count *= static_cast<std::size_t>(dim);
  return count;
}

int sameOutput(int in, int stride) { return (in + stride - 1) / stride; }

}  // namespace

int GraphWriter::input(std::vector<int> shape) {
  const int tensor = spec.addTensor("input", std::move(shape));
  spec.inputs = {tensor};
  return tensor;
}

int GraphWriter::weights(std::vector<int> shape, float scale) {
  const std::size_t count = countOf(shape);
  return spec.addConstant("w" + std::to_string(spec.tensors.size()), std::move(shape), randomValues(count, seed++, scale));
}

int GraphWriter::op(tfl::BuiltinOperator code, std::vector<int> inputs, std::vector<int> outShape, OptionsWriter options) {
  const int out = spec.addTensor("t" + std::to_string(spec.tensors.size()), std::move(outShape));
  spec.addOperator(code, std::move(inputs), {out}, std::move(options));
  return out;
}

std::vector<std::uint8_t> GraphWriter::finish(std::vector<int> outputs) {
  spec.outputs = std::move(outputs);
  return buildModel(spec);
}

int GraphWriter::conv(int in, int channels, int kernel, int stride, tfl::ActivationFunctionType activation) {
  const std::vector<int> s = shape(in);
  const float scale = std::sqrt(3.0F / static_cast<float>(kernel * kernel * s[3]));
  const int filter = weights({channels, kernel, kernel, s[3]}, scale);
  const int bias = weights({channels}, 0.1F);
  return op(tfl::BuiltinOperator_CONV_2D, {in, filter, bias}, {s[0], sameOutput(s[1], stride), sameOutput(s[2], stride), channels},
            conv2dOptions(tfl::Padding_SAME, stride, stride, activation));
}

int GraphWriter::depthwise(int in, int kernel, int stride, tfl::ActivationFunctionType activation) {
  const std::vector<int> s = shape(in);
  const int filter = weights({1, kernel, kernel, s[3]}, std::sqrt(3.0F / static_cast<float>(kernel * kernel)));
  const int bias = weights({s[3]}, 0.1F);
  return op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {in, filter, bias},
            {s[0], sameOutput(s[1], stride), sameOutput(s[2], stride), s[3]},
            depthwiseOptions(tfl::Padding_SAME, stride, stride, 1, activation));
}

int GraphWriter::padChannels(int in, int channels) {
  const std::vector<int> s = shape(in);
  const int paddings = spec.addIntConstant("pad" + std::to_string(spec.tensors.size()), {4, 2},
                                           {0, 0, 0, 0, 0, 0, 0, channels - s[3]});
  return op(tfl::BuiltinOperator_PAD, {in, paddings}, {s[0], s[1], s[2], channels});
}

int GraphWriter::maxPool2(int in) {
  const std::vector<int> s = shape(in);
  return op(tfl::BuiltinOperator_MAX_POOL_2D, {in}, {s[0], s[1] / 2, s[2] / 2, s[3]},
            poolOptions(tfl::Padding_VALID, 2, 2, 2, 2));
}

int GraphWriter::add(int a, int b, tfl::ActivationFunctionType activation) {
  return op(tfl::BuiltinOperator_ADD, {a, b}, shape(a), binaryOptions(tfl::BuiltinOperator_ADD, activation));
}

int GraphWriter::reshape(int in, std::vector<int> newShape) {
  return op(tfl::BuiltinOperator_RESHAPE, {in}, newShape, reshapeOptions(newShape));
}

}  // namespace ekyc_sdk::testing
