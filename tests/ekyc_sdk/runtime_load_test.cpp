#include "ekyc_sdk/runtime/interpreter.h"
#include "ekyc_sdk/runtime/model.h"
#include "ekyc_sdk/runtime/model_error.h"
#include "model_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ekyc_sdk {
namespace {

using testing::ModelSpec;
using ::testing::HasSubstr;

// input [1, 2, 2, 3] -> 1x1 CONV_2D (2 filters) -> RELU -> output [1, 2, 2, 2]
ModelSpec smallModel() {
  ModelSpec spec;
  const int input = spec.addTensor("input", {1, 2, 2, 3});
  const int filter = spec.addConstant("filter", {2, 1, 1, 3}, {1, 0, 0, 0, 1, 0});
  const int bias = spec.addConstant("bias", {2}, {0.5F, -0.5F});
  const int conv = spec.addTensor("conv", {1, 2, 2, 2});
  const int output = spec.addTensor("output", {1, 2, 2, 2});
  spec.addOperator(tfl::BuiltinOperator_CONV_2D, {input, filter, bias}, {conv}, testing::conv2dOptions(tfl::Padding_SAME, 1, 1));
  spec.addOperator(tfl::BuiltinOperator_RELU, {conv}, {output});
  spec.inputs = {input};
  spec.outputs = {output};
  return spec;
}

std::string loadError(const std::vector<std::uint8_t>& bytes) {
  try {
    Model::fromBytes(bytes);
  } catch (const ModelError& error) {
    return error.what();
  }
  return "";
}

TEST(SdkModelLoad, ASoundModelLoadsAndRuns) {
  const auto model = Model::fromBytes(testing::buildModel(smallModel()));
  Interpreter interpreter(model);
  ASSERT_EQ(interpreter.inputTensor(0).shape, (Shape{1, 2, 2, 3}));
  EXPECT_EQ(interpreter.outputTensor(0).name, "output");
  const std::vector<float> input{1, 2, 3, 4, 5, 6, -7, -8, -9, 10, 11, 12};
  std::vector<float> output(8);
  interpreter.run(input, {{0, output}});
  EXPECT_THAT(output, ::testing::ElementsAre(1.5F, 1.5F, 4.5F, 4.5F, 0, 0, 10.5F, 10.5F));
}

struct BadModel {
  const char* what;
  std::function<std::vector<std::uint8_t>()> bytes;
  const char* reason;  // part of the load error
};

std::vector<std::uint8_t> withSpec(const std::function<void(ModelSpec&)>& damage) {
  ModelSpec spec = smallModel();
  damage(spec);
  return testing::buildModel(spec);
}

void PrintTo(const BadModel& c, std::ostream* os) { *os << c.what; }

class SdkBadModel : public ::testing::TestWithParam<BadModel> {};

TEST_P(SdkBadModel, IsRefusedAtLoadWithItsReason) {
  EXPECT_THAT(loadError(GetParam().bytes()), HasSubstr(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SdkBadModel,
    ::testing::Values(
        BadModel{"empty", [] { return std::vector<std::uint8_t>{}; }, "too short"},
        BadModel{"truncated",
                 [] {
                   auto bytes = testing::buildModel(smallModel());
                   bytes.resize(bytes.size() / 2);
                   return bytes;
                 },
                 "damaged or truncated"},
        BadModel{"wrong_identifier",
                 [] {
                   auto bytes = testing::buildModel(smallModel());
                   bytes[4] = 'X';
                   return bytes;
                 },
                 "file identifier is not \"TFL3\""},
        BadModel{"garbage", [] { return std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x7F, 'T', 'F', 'L', '3', 1, 2, 3}; },
                 "damaged or truncated"},
        BadModel{"buffer_out_of_range", [] { return withSpec([](ModelSpec& s) { s.tensors[1].bufferIndex = 42; }); },
                 "refers to buffer 42, but the model has 3 buffers"},
        BadModel{"data_shorter_than_shape",
                 [] { return withSpec([](ModelSpec& s) { s.tensors[1].data->resize(20); }); },
                 "tensor 'filter' has 20 bytes of data, but its shape [2, 1, 1, 3] of FLOAT32 needs 24"},
        BadModel{"unsupported_operator",
                 [] { return withSpec([](ModelSpec& s) { s.operators[1].builtinCode = tfl::BuiltinOperator(28); }); },
                 "operator 1 (TANH (28)) is not supported"},
        BadModel{"operator_beyond_the_byte_codes",
                 [] { return withSpec([](ModelSpec& s) { s.operators[1].builtinCode = 126; }); }, "BATCH_MATMUL (126)"},
        BadModel{"custom_operator",
                 [] {
                   return withSpec([](ModelSpec& s) {
                     s.operators[1].builtinCode = tfl::BuiltinOperator_CUSTOM;
                     s.operators[1].customCode = "Convolution2DTransposeBias";
                   });
                 },
                 "custom operator 'Convolution2DTransposeBias'"},
        BadModel{"quantised_tensor",
                 [] { return withSpec([](ModelSpec& s) { s.tensors[0].type = tfl::TensorType_UINT8; }); },
                 "tensor 'input' is quantised (UINT8)"},
        BadModel{"dynamic_shape",
                 [] { return withSpec([](ModelSpec& s) { s.tensors[0].shapeSignature = {1, -1, -1, 3}; }); },
                 "dynamic shape"},
        BadModel{"negative_dimension", [] { return withSpec([](ModelSpec& s) { s.tensors[0].shape = {1, -2, 2, 3}; }); },
                 "dynamic shape"},
        BadModel{"declared_shape_wrong",
                 [] { return withSpec([](ModelSpec& s) { s.tensors[3].shape = {1, 2, 2, 5}; }); },
                 "operator 0 (CONV_2D): declared output shape [1, 2, 2, 5] differs from the computed [1, 2, 2, 2]"},
        BadModel{"filter_not_matching_input",
                 [] { return withSpec([](ModelSpec& s) { s.tensors[0].shape = {1, 2, 2, 4}; }); }, "grouped convolution"},
        BadModel{"tensor_index_out_of_range",
                 [] { return withSpec([](ModelSpec& s) { s.operators[1].inputs = {77}; }); }, "refers to tensor 77"},
        BadModel{"opcode_index_out_of_range",
                 [] { return withSpec([](ModelSpec& s) { s.operators[0].opcodeIndex = 9; }); },
                 "refers to operator code 9"},
        BadModel{"read_before_write",
                 [] { return withSpec([](ModelSpec& s) { std::swap(s.operators[0], s.operators[1]); }); },
                 "before anything writes it"},
        BadModel{"huge_activation",
                 [] { return withSpec([](ModelSpec& s) { s.tensors[4].shape = {1, 65536, 65536, 2}; }); },
                 "larger than the runtime allows"},
        BadModel{"schema_version", [] { return withSpec([](ModelSpec& s) { s.version = 2; }); }, "schema version 2"},
        BadModel{"no_outputs", [] { return withSpec([](ModelSpec& s) { s.outputs.clear(); }); }, "no inputs or no outputs"}),
    [](const auto& info) { return std::string(info.param.what); });

// input [1, 2, 2, 3] -> PRELU with a slope of `shape` (a constant unless `slopeIsInput`).
std::vector<std::uint8_t> preluModel(std::vector<int> shape, bool slopeIsInput = false) {
  ModelSpec spec;
  const int input = spec.addTensor("input", {1, 2, 2, 3});
  std::size_t count = 1;
  for (int d : shape) count *= static_cast<std::size_t>(std::max(d, 1));
  std::vector<float> values(count);
  for (std::size_t i = 0; i < count; ++i) values[i] = 0.25F * static_cast<float>(i + 1);
  const int slope = slopeIsInput ? input : spec.addConstant("slope", shape, values);
  const int output = spec.addTensor("output", {1, 2, 2, 3});
  spec.addOperator(tfl::BuiltinOperator_PRELU, {input, slope}, {output});
  spec.inputs = {input};
  spec.outputs = {output};
  return testing::buildModel(spec);
}

TEST(SdkModelLoad, PreluTakesOneSlopePerChannelOrOneForAll) {
  const std::vector<float> input{1, -2, 3, -4, 0, -6, 7, 8, -9, -1, 2, -3};
  for (const auto& [shape, expected] :
       std::vector<std::pair<std::vector<int>, std::vector<float>>>{
           {{3}, {1, -1, 3, -1, 0, -4.5F, 7, 8, -6.75F, -0.25F, 2, -2.25F}},
           {{1, 1, 3}, {1, -1, 3, -1, 0, -4.5F, 7, 8, -6.75F, -0.25F, 2, -2.25F}},
           {{1}, {1, -0.5F, 3, -1, 0, -1.5F, 7, 8, -2.25F, -0.25F, 2, -0.75F}}}) {
    SCOPED_TRACE(shapeText(shape));
    Interpreter interpreter(Model::fromBytes(preluModel(shape)));
    std::vector<float> output(12);
    interpreter.run(input, {{0, output}});
    EXPECT_EQ(output, expected);
  }
}

TEST(SdkModelLoad, PreluWithAnyOtherSlopeIsRefused) {
  for (const auto& shape : std::vector<std::vector<int>>{{2}, {3, 1}, {1, 2, 3}, {1, 1, 1, 1, 3}, {4}}) {
    SCOPED_TRACE(shapeText(shape));
    EXPECT_THAT(loadError(preluModel(shape)), HasSubstr("operator 0 (PRELU): the slope"));
  }
  EXPECT_THAT(loadError(preluModel({3}, true)), HasSubstr("the slope must be a constant FLOAT32 tensor"));
}

TEST(SdkModelLoad, EveryPrefixOfAModelIsRefusedOrLoadsWithoutFault) {
  const auto bytes = testing::buildModel(smallModel());
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_FALSE(loadError({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)}).empty()) << size;
  }
}

TEST(SdkModelLoad, AMissingFileNamesThePath) {
  try {
    Model::fromFile("/nonexistent/models/x.tflite");
    FAIL();
  } catch (const ModelError& error) {
    EXPECT_THAT(error.what(), HasSubstr("/nonexistent/models/x.tflite"));
  }
}

TEST(SdkModelLoad, Float16ConstantsUnderDequantizeAreFoldedAtLoad) {
  ModelSpec spec;
  const int input = spec.addTensor("input", {1, 1, 1, 2});
  // 1.0, -2.0, 0.5 and 65504 (the largest half) as IEEE halves.
  const int half = spec.addHalfConstant("weights_fp16", {2, 2}, {0x3C00, 0xC000, 0x3800, 0x7BFF});
  const int weights = spec.addTensor("weights", {2, 2});
  const int output = spec.addTensor("output", {1, 2});
  spec.addOperator(tfl::BuiltinOperator_DEQUANTIZE, {half}, {weights});
  spec.addOperator(tfl::BuiltinOperator_FULLY_CONNECTED, {input, weights, -1}, {output});
  spec.inputs = {input};
  spec.outputs = {output};
  Interpreter interpreter(Model::fromBytes(testing::buildModel(spec)));
  std::vector<float> result(2);
  interpreter.run(std::vector<float>{3, 1}, {{0, result}});
  EXPECT_THAT(result, ::testing::ElementsAre(3 * 1.0F + 1 * -2.0F, 3 * 0.5F + 65504.0F));

  // A float16 tensor an operator reads directly stays unsupported.
  spec.operators.erase(spec.operators.begin());
  spec.operators[0].inputs = {input, half, -1};
  EXPECT_THAT(loadError(testing::buildModel(spec)), HasSubstr("FLOAT16"));
}

TEST(SdkInterpreter, RefusesBuffersOfTheWrongSize) {
  Interpreter interpreter(Model::fromBytes(testing::buildModel(smallModel())));
  std::vector<float> output(8);
  EXPECT_THROW(interpreter.run(std::vector<float>(11), {{0, output}}), std::invalid_argument);
  std::vector<float> shortOutput(7);
  EXPECT_THROW(interpreter.run(std::vector<float>(12), {{0, shortOutput}}), std::invalid_argument);
  EXPECT_THROW(interpreter.run(std::vector<float>(12), {{3, output}}), std::out_of_range);
}

// A worker reaches an interpreter by its address: only a live one, and its share keeps
// the interpreter alive while the worker runs it, even when the owner lets go meanwhile.
TEST(SdkInterpreter, AnAddressGivesALiveInterpreterAndKeepsItAliveWhileHeld) {
  auto owned = std::make_shared<Interpreter>(Model::fromBytes(testing::buildModel(smallModel())));
  const std::uintptr_t address = owned->address();
  const std::weak_ptr<Interpreter> watch = owned;
  std::shared_ptr<Interpreter> held = Interpreter::fromAddress(address);
  ASSERT_EQ(held, owned);
  owned.reset();
  EXPECT_FALSE(watch.expired());
  held.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(Interpreter::fromAddress(address), nullptr);
  EXPECT_EQ(Interpreter::fromAddress(0), nullptr);

  Interpreter unshared(Model::fromBytes(testing::buildModel(smallModel())));
  EXPECT_EQ(Interpreter::fromAddress(unshared.address()), nullptr);
}

}  // namespace
}  // namespace ekyc_sdk
