// Exact results of hand-worked cases, where a convention (padding split, padding cells in
// averages, broadcasting, fused clamps) decides the value.
#include "ekyc_sdk/runtime/interpreter.h"
#include "ekyc_sdk/runtime/model.h"
#include "model_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ekyc_sdk {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;
using testing::ModelSpec;

// Runs a model with one input and one output and returns the output's values. The spec's input and
// output lists are overwritten here, so a test only needs to add its tensors and operators before
// calling.
std::vector<float> runOne(ModelSpec& spec, int input, int output, const std::vector<float>& values, int threads = 1) {
  spec.inputs = {input};
  spec.outputs = {output};
  Interpreter interpreter(Model::fromBytes(testing::buildModel(spec)), {.threads = threads});
  // Sized from the model before the run, because run() is handed this vector as the destination
  // for output 0.
  std::vector<float> result(interpreter.outputTensor(0).elementCount());
  interpreter.run(values, {{0, result}});
  return result;
}

TEST(SdkOps, SamePaddingPutsTheOddCellAfter) {
  // 4 wide, 2x2 kernel of ones, stride 2 needs no padding; 3 wide needs one cell, after.
  ModelSpec spec;
  const int in = spec.addTensor("in", {1, 1, 3, 1});
  const int filter = spec.addConstant("f", {1, 1, 2, 1}, {1, 10});
  const int out = spec.addTensor("out", {1, 1, 2, 1});
  // The -1 in the operator's input list stands for the absent optional bias.
  spec.addOperator(tfl::BuiltinOperator_CONV_2D, {in, filter, -1}, {out}, testing::conv2dOptions(tfl::Padding_SAME, 2, 1));
  // The windows are (1, 2) and (3, padding), giving 1 + 20 and 3. Padding before the row would
  // give (padding, 1) and (2, 3), so 10 and 32.
  EXPECT_THAT(runOne(spec, in, out, {1, 2, 3}), ElementsAre(1 + 20, 3));
}

TEST(SdkOps, AveragePoolCountsOnlyCellsInsideTheInput) {
  ModelSpec spec;
  const int in = spec.addTensor("in", {1, 2, 2, 1});
  const int out = spec.addTensor("out", {1, 2, 2, 1});
  spec.addOperator(tfl::BuiltinOperator_AVERAGE_POOL_2D, {in}, {out}, testing::poolOptions(tfl::Padding_SAME, 1, 1, 3, 3));
  // Each 3 x 3 window covers all four real cells, so each average is 12 / 4 = 3. Dividing by the
  // full window of 9 would give 1.33.
  EXPECT_THAT(runOne(spec, in, out, {1, 2, 3, 6}), ElementsAre(3, 3, 3, 3));
}

TEST(SdkOps, FusedClampsAndBroadcasting) {
  ModelSpec spec;
  const int in = spec.addTensor("in", {1, 2, 2});
  const int row = spec.addConstant("row", {2}, {5, -5});
  const int out = spec.addTensor("out", {1, 2, 2});
  spec.addOperator(tfl::BuiltinOperator_ADD, {in, row}, {out}, testing::binaryOptions(tfl::BuiltinOperator_ADD, tfl::ActivationFunctionType_RELU6));
  // The constant repeats along the last dimension, making the sums 5, -5, 8 and 7; RELU6 then
  // limits them to 0..6.
  EXPECT_THAT(runOne(spec, in, out, {0, 0, 3, 12}), ElementsAre(5, 0, 6, 6));
}

TEST(SdkOps, SoftmaxHonoursBeta) {
  ModelSpec spec;
  const int in = spec.addTensor("in", {1, 2});
  const int out = spec.addTensor("out", {1, 2});
  // Ignoring beta would make the weights 1 and 9, hence 0.1 and 0.9 instead of 0.25 and 0.75.
  spec.addOperator(tfl::BuiltinOperator_SOFTMAX, {in}, {out}, testing::softmaxOptions(0.5F));
  // beta 0.5 on (0, 2 ln 3): weights 1 and 3.
  EXPECT_THAT(runOne(spec, in, out, {0, 2 * std::log(3.0F)}), ElementsAre(FloatNear(0.25F, 1e-6F), FloatNear(0.75F, 1e-6F)));
}

TEST(SdkOps, FullyConnectedKeepsLeadingDimensionsWhenAsked) {
  ModelSpec spec;
  const int in = spec.addTensor("in", {1, 2, 2});
  const int weights = spec.addConstant("w", {1, 2}, {1, 10});
  const int out = spec.addTensor("out", {1, 2, 1});
  spec.addOperator(tfl::BuiltinOperator_FULLY_CONNECTED, {in, weights, -1}, {out},
                   testing::fullyConnectedOptions(tfl::ActivationFunctionType_NONE, true));
  // Each pair along the last dimension is its own input vector: 1 + 2 * 10 = 21 and 3 + 4 * 10 =
  // 43.
  EXPECT_THAT(runOne(spec, in, out, {1, 2, 3, 4}), ElementsAre(21, 43));
}

TEST(SdkOps, TwoThreadsGiveTheSameResultAsOne) {
  const auto bytes = testing::meanColourClassifier(32, 32, std::vector<float>(30, 0.25F), std::vector<float>(10, 1));
  ModelSpec unused;
  std::vector<float> input(32 * 32 * 3);
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(i % 255);
  std::vector<float> one(10);
  std::vector<float> two(10);
  Interpreter(Model::fromBytes(bytes), {.threads = 1}).run(input, {{0, one}});
  Interpreter(Model::fromBytes(bytes), {.threads = 2}).run(input, {{0, two}});
  // Compared exactly, with no tolerance, so splitting the work must not change even the rounding.
  EXPECT_EQ(one, two);
}

}  // namespace
}  // namespace ekyc_sdk
