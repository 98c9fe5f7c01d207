#include "model_builder.h"

#include <algorithm>
#include <cstring>

namespace ekyc_sdk::testing {

std::vector<std::uint8_t> floatBytes(const std::vector<float>& values) {
  std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

int ModelSpec::addTensor(std::string name, std::vector<int> shape) {
  tensors.push_back({std::move(name), std::move(shape)});
  return static_cast<int>(tensors.size()) - 1;
}

int ModelSpec::addConstant(std::string name, std::vector<int> shape, const std::vector<float>& values) {
  tensors.push_back({std::move(name), std::move(shape), tfl::TensorType_FLOAT32, floatBytes(values)});
  return static_cast<int>(tensors.size()) - 1;
}

int ModelSpec::addHalfConstant(std::string name, std::vector<int> shape, const std::vector<std::uint16_t>& halves) {
  std::vector<std::uint8_t> bytes(halves.size() * 2);
  std::memcpy(bytes.data(), halves.data(), bytes.size());
  tensors.push_back({std::move(name), std::move(shape), tfl::TensorType_FLOAT16, std::move(bytes)});
  return static_cast<int>(tensors.size()) - 1;
}

int ModelSpec::addIntConstant(std::string name, std::vector<int> shape, const std::vector<std::int32_t>& values) {
  std::vector<std::uint8_t> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.data(), bytes.size());
  tensors.push_back({std::move(name), std::move(shape), tfl::TensorType_INT32, std::move(bytes)});
  return static_cast<int>(tensors.size()) - 1;
}

void ModelSpec::addOperator(tfl::BuiltinOperator code, std::vector<int> opInputs, std::vector<int> opOutputs,
                            OptionsWriter options) {
  operators.push_back({code, std::move(opInputs), std::move(opOutputs), std::move(options)});
}

std::vector<std::uint8_t> buildModel(const ModelSpec& spec) {
  flatbuffers::FlatBufferBuilder fbb;
  std::vector<flatbuffers::Offset<tfl::Buffer>> buffers{tfl::CreateBuffer(fbb)};
  std::vector<flatbuffers::Offset<tfl::Tensor>> tensors;
  for (const TensorSpec& t : spec.tensors) {
    std::uint32_t buffer = 0;
    if (t.data) {
      fbb.ForceVectorAlignment(t.data->size(), 1, 16);
      buffers.push_back(tfl::CreateBuffer(fbb, fbb.CreateVector(*t.data)));
      buffer = static_cast<std::uint32_t>(buffers.size() - 1);
    }
    const auto signature = t.shapeSignature.empty() ? 0 : fbb.CreateVector(t.shapeSignature).o;
    tensors.push_back(tfl::CreateTensor(fbb, fbb.CreateVector(t.shape), t.type, t.bufferIndex.value_or(buffer),
                                        fbb.CreateString(t.name), false, 0, signature));
  }
  std::vector<flatbuffers::Offset<tfl::OperatorCode>> codes;
  std::vector<flatbuffers::Offset<tfl::Operator>> operators;
  for (const OperatorSpec& op : spec.operators) {
    const auto custom = op.customCode.empty() ? 0 : fbb.CreateString(op.customCode).o;
    codes.push_back(tfl::CreateOperatorCode(fbb, static_cast<std::int8_t>(std::min(op.builtinCode, 127)), custom, 1,
                                            static_cast<tfl::BuiltinOperator>(op.builtinCode)));
    auto options = op.options ? op.options(fbb) : std::pair{tfl::BuiltinOptions_NONE, flatbuffers::Offset<void>()};
    operators.push_back(tfl::CreateOperator(fbb, op.opcodeIndex.value_or(static_cast<std::uint32_t>(codes.size() - 1)),
                                            fbb.CreateVector(op.inputs), fbb.CreateVector(op.outputs), options.first,
                                            options.second));
  }
  const auto subgraph = tfl::CreateSubGraph(fbb, fbb.CreateVector(tensors), fbb.CreateVector(spec.inputs),
                                            fbb.CreateVector(spec.outputs), fbb.CreateVector(operators),
                                            fbb.CreateString("main"));
  const auto model = tfl::CreateModel(fbb, spec.version, fbb.CreateVector(codes), fbb.CreateVector(&subgraph, 1),
                                      fbb.CreateString("test model"), fbb.CreateVector(buffers));
  tfl::FinishModelBuffer(fbb, model);
  return {fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()};
}

OptionsWriter conv2dOptions(tfl::Padding padding, int strideW, int strideH, tfl::ActivationFunctionType activation,
                            int dilationW, int dilationH) {
  return [=](flatbuffers::FlatBufferBuilder& fbb) {
    return std::pair{tfl::BuiltinOptions_Conv2DOptions,
                     tfl::CreateConv2DOptions(fbb, padding, strideW, strideH, activation, dilationW, dilationH).Union()};
  };
}

OptionsWriter depthwiseOptions(tfl::Padding padding, int strideW, int strideH, int multiplier,
                               tfl::ActivationFunctionType activation) {
  return [=](flatbuffers::FlatBufferBuilder& fbb) {
    return std::pair{tfl::BuiltinOptions_DepthwiseConv2DOptions,
                     tfl::CreateDepthwiseConv2DOptions(fbb, padding, strideW, strideH, multiplier, activation).Union()};
  };
}

OptionsWriter poolOptions(tfl::Padding padding, int strideW, int strideH, int filterW, int filterH,
                          tfl::ActivationFunctionType activation) {
  return [=](flatbuffers::FlatBufferBuilder& fbb) {
    return std::pair{tfl::BuiltinOptions_Pool2DOptions,
                     tfl::CreatePool2DOptions(fbb, padding, strideW, strideH, filterW, filterH, activation).Union()};
  };
}

OptionsWriter fullyConnectedOptions(tfl::ActivationFunctionType activation, bool keepNumDims) {
  return [=](flatbuffers::FlatBufferBuilder& fbb) {
    return std::pair{tfl::BuiltinOptions_FullyConnectedOptions,
                     tfl::CreateFullyConnectedOptions(fbb, activation, tfl::FullyConnectedOptionsWeightsFormat_DEFAULT,
                                                      keepNumDims)
                         .Union()};
  };
}

OptionsWriter softmaxOptions(float beta) {
  return [=](flatbuffers::FlatBufferBuilder& fbb) {
    return std::pair{tfl::BuiltinOptions_SoftmaxOptions, tfl::CreateSoftmaxOptions(fbb, beta).Union()};
  };
}

OptionsWriter concatenationOptions(int axis) {
  return [=](flatbuffers::FlatBufferBuilder& fbb) {
    return std::pair{tfl::BuiltinOptions_ConcatenationOptions, tfl::CreateConcatenationOptions(fbb, axis).Union()};
  };
}

OptionsWriter binaryOptions(tfl::BuiltinOperator code, tfl::ActivationFunctionType activation) {
  return [=](flatbuffers::FlatBufferBuilder& fbb) {
    switch (code) {
      case tfl::BuiltinOperator_MUL:
        return std::pair{tfl::BuiltinOptions_MulOptions, tfl::CreateMulOptions(fbb, activation).Union()};
      case tfl::BuiltinOperator_SUB:
        return std::pair{tfl::BuiltinOptions_SubOptions, tfl::CreateSubOptions(fbb, activation).Union()};
      default: return std::pair{tfl::BuiltinOptions_AddOptions, tfl::CreateAddOptions(fbb, activation).Union()};
    }
  };
}

OptionsWriter reducerOptions(bool keepDims) {
  return [=](flatbuffers::FlatBufferBuilder& fbb) {
    return std::pair{tfl::BuiltinOptions_ReducerOptions, tfl::CreateReducerOptions(fbb, keepDims).Union()};
  };
}

OptionsWriter reshapeOptions(const std::vector<int>& newShape) {
  return [=](flatbuffers::FlatBufferBuilder& fbb) {
    return std::pair{tfl::BuiltinOptions_ReshapeOptions, tfl::CreateReshapeOptions(fbb, fbb.CreateVector(newShape)).Union()};
  };
}

std::vector<std::uint8_t> meanColourClassifier(int height, int width, const std::vector<float>& weights,
                                               const std::vector<float>& bias) {
  const int classes = static_cast<int>(bias.size());
  ModelSpec spec;
  const int input = spec.addTensor("image", {1, height, width, 3});
  const int filter = spec.addConstant("weights", {classes, 1, 1, 3}, weights);
  const int biasTensor = spec.addConstant("bias", {classes}, bias);
  const int conv = spec.addTensor("per_pixel", {1, height, width, classes});
  const int axes = spec.addIntConstant("axes", {2}, {1, 2});
  const int scores = spec.addTensor("scores", {1, classes});
  spec.addOperator(tfl::BuiltinOperator_CONV_2D, {input, filter, biasTensor}, {conv},
                   conv2dOptions(tfl::Padding_VALID, 1, 1));
  spec.addOperator(tfl::BuiltinOperator_MEAN, {conv, axes}, {scores}, reducerOptions(false));
  spec.inputs = {input};
  spec.outputs = {scores};
  return buildModel(spec);
}

}  // namespace ekyc_sdk::testing
