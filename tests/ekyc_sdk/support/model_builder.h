#pragma once

// Writes small .tflite files with the library's own schema, so tests can run models whose
// outputs are known functions of their inputs, and damage them in controlled ways.

#include "tflite_subset_generated.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ekyc_sdk::testing {

using OptionsWriter = std::function<std::pair<tfl::BuiltinOptions, flatbuffers::Offset<void>>(flatbuffers::FlatBufferBuilder&)>;

struct TensorSpec {
  std::string name;
  std::vector<int> shape;
  tfl::TensorType type = tfl::TensorType_FLOAT32;
  std::optional<std::vector<std::uint8_t>> data;  // a constant's bytes
  std::optional<std::uint32_t> bufferIndex;       // overrides the buffer the tensor points at
  std::vector<int> shapeSignature;
};

struct OperatorSpec {
  int builtinCode = 0;
  std::vector<int> inputs;
  std::vector<int> outputs;
  OptionsWriter options;
  std::string customCode;
  std::optional<std::uint32_t> opcodeIndex;  // overrides the operator-code entry
};

struct ModelSpec {
  std::vector<TensorSpec> tensors;
  std::vector<OperatorSpec> operators;
  std::vector<int> inputs;
  std::vector<int> outputs;
  std::uint32_t version = 3;

  int addTensor(std::string name, std::vector<int> shape);
  int addConstant(std::string name, std::vector<int> shape, const std::vector<float>& values);
  int addHalfConstant(std::string name, std::vector<int> shape, const std::vector<std::uint16_t>& halves);
  int addIntConstant(std::string name, std::vector<int> shape, const std::vector<std::int32_t>& values);
  void addOperator(tfl::BuiltinOperator code, std::vector<int> inputs, std::vector<int> outputs,
                   OptionsWriter options = {});
};

std::vector<std::uint8_t> buildModel(const ModelSpec& spec);

// Option tables.
OptionsWriter conv2dOptions(tfl::Padding padding, int strideW, int strideH,
                            tfl::ActivationFunctionType activation = tfl::ActivationFunctionType_NONE,
                            int dilationW = 1, int dilationH = 1);
OptionsWriter depthwiseOptions(tfl::Padding padding, int strideW, int strideH, int multiplier,
                               tfl::ActivationFunctionType activation = tfl::ActivationFunctionType_NONE);
OptionsWriter poolOptions(tfl::Padding padding, int strideW, int strideH, int filterW, int filterH,
                          tfl::ActivationFunctionType activation = tfl::ActivationFunctionType_NONE);
OptionsWriter fullyConnectedOptions(tfl::ActivationFunctionType activation = tfl::ActivationFunctionType_NONE,
                                    bool keepNumDims = false);
OptionsWriter softmaxOptions(float beta);
OptionsWriter concatenationOptions(int axis);
// ADD, MUL or SUB options (readers such as Arm NN's expect them to be present).
OptionsWriter binaryOptions(tfl::BuiltinOperator code,
                            tfl::ActivationFunctionType activation = tfl::ActivationFunctionType_NONE);
OptionsWriter reducerOptions(bool keepDims);
OptionsWriter reshapeOptions(const std::vector<int>& newShape);

std::vector<std::uint8_t> floatBytes(const std::vector<float>& values);

// A model that maps input [1, H, W, 3] to `classes` scores: a 1x1 convolution whose
// weights and bias are given, then the mean over height and width. The scores are then
// a known function of the image's mean colour.
std::vector<std::uint8_t> meanColourClassifier(int height, int width, const std::vector<float>& weights,
                                               const std::vector<float>& bias);

}  // namespace ekyc_sdk::testing
