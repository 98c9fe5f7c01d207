// Agreement with an independent implementation: Arm NN's TfLite parser and reference
// backend read the same bytes and run them on the same inputs.
#include "armnn_reference.h"
#include "armnn_twin.h"
#include "ekyc_sdk/ai_service/model_assets.h"
#include "ekyc_sdk/runtime/interpreter.h"
#include "ekyc_sdk/runtime/model.h"
#include "graph_writer.h"
#include "model_builder.h"
#include "reference_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace ekyc_sdk {
namespace {

using testing::ModelSpec;
using tfl::ActivationFunctionType_NONE;
using tfl::ActivationFunctionType_RELU;
using tfl::ActivationFunctionType_RELU6;
using tfl::Padding_SAME;
using tfl::Padding_VALID;

constexpr float kTolerance = 1e-4F;

using Graph = testing::GraphWriter;
using testing::randomValues;

struct OracleCase {
  const char* name;
  std::function<std::vector<std::uint8_t>()> model;
};

// The detector's block order: depthwise 3 x 3, a 1 x 1 step widening the channels, the input
// channel-padded to match and added back, then RELU.
std::vector<std::uint8_t> paddedResidualBlock(int height, int width, int inChannels, int outChannels) {
  Graph g;
  const int in = g.input({1, height, width, inChannels});
  const int dw = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {in, g.weights({1, 3, 3, inChannels}), g.weights({inChannels})},
                      {1, height, width, inChannels}, testing::depthwiseOptions(Padding_SAME, 1, 1, 1));
  const int pw = g.op(tfl::BuiltinOperator_CONV_2D, {dw, g.weights({outChannels, 1, 1, inChannels}), g.weights({outChannels})},
                      {1, height, width, outChannels}, testing::conv2dOptions(Padding_VALID, 1, 1));
  const int paddings = g.spec.addIntConstant("channel_pad", {4, 2}, {0, 0, 0, 0, 0, 0, 0, outChannels - inChannels});
  const int shortcut = g.op(tfl::BuiltinOperator_PAD, {in, paddings}, {1, height, width, outChannels});
  const int sum = g.op(tfl::BuiltinOperator_ADD, {pw, shortcut}, {1, height, width, outChannels},
                       testing::binaryOptions(tfl::BuiltinOperator_ADD));
  return g.finish({g.op(tfl::BuiltinOperator_RELU, {sum}, {1, height, width, outChannels})});
}

// The 2 x 2 average pool halving a 4-row image, then a per-channel MUL and a single-value ADD
// clamped by RELU.
std::vector<std::uint8_t> halvingPoolThenAffine(int channels, int width) {
  Graph g;
  const int in = g.input({1, 4, width, channels});
  const std::vector<int> half{1, 2, width / 2, channels};
  const int pooled = g.op(tfl::BuiltinOperator_AVERAGE_POOL_2D, {in}, half, testing::poolOptions(Padding_VALID, 2, 2, 2, 2));
  const int scaled = g.op(tfl::BuiltinOperator_MUL, {pooled, g.weights({channels})}, half,
                          testing::binaryOptions(tfl::BuiltinOperator_MUL));
  return g.finish({g.op(tfl::BuiltinOperator_ADD, {scaled, g.weights({1})}, half,
                        testing::binaryOptions(tfl::BuiltinOperator_ADD, ActivationFunctionType_RELU))});
}

// `referenceBytes` is what Arm NN runs when it cannot read `bytes` itself but an
// equivalent model.
void expectAgreement(const std::vector<std::uint8_t>& bytes, std::uint32_t seed,
                     const std::vector<std::uint8_t>* referenceBytes = nullptr) {
  const auto model = Model::fromBytes(bytes);
  testing::ArmnnReference reference(referenceBytes ? *referenceBytes : bytes);
  const std::vector<float> input = randomValues(model->inputs()[0].elementCount(), seed, 2.0F);
  for (int threads : {1, 2}) {
    Interpreter interpreter(model, {.threads = threads});
    std::copy(input.begin(), input.end(), interpreter.input(0).begin());
    interpreter.invoke();
    const auto expected = reference.run(input);
    ASSERT_EQ(expected.size(), interpreter.outputCount());
    for (std::size_t o = 0; o < expected.size(); ++o) {
      const auto ours = interpreter.output(o);
      ASSERT_EQ(ours.size(), expected[o].size());
      // 1e-4 absolute for values up to 1, relative beyond: float32 keeps about seven digits,
      // and deep random-weight networks reach values in the hundreds.
      float worst = 0;
      float largest = 0;
      for (std::size_t i = 0; i < ours.size(); ++i) {
        worst = std::max(worst, std::fabs(ours[i] - expected[o][i]) / std::max(1.0F, std::fabs(expected[o][i])));
        largest = std::max(largest, std::fabs(expected[o][i]));
      }
      EXPECT_LE(worst, kTolerance) << "output " << o << " with " << threads << " threads; largest value " << largest;
    }
  }
}

void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.name; }

class SdkOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(SdkOracle, AgreesWithArmnnReference) { expectAgreement(GetParam().model(), 7); }

INSTANTIATE_TEST_SUITE_P(
    Operators, SdkOracle,
    ::testing::Values(
        OracleCase{"conv_same_stride2_relu6",
                   [] {
                     Graph g;
                     const int in = g.input({1, 9, 9, 3});
                     const int out = g.op(tfl::BuiltinOperator_CONV_2D, {in, g.weights({4, 3, 3, 3}), g.weights({4})},
                                          {1, 5, 5, 4}, testing::conv2dOptions(Padding_SAME, 2, 2, ActivationFunctionType_RELU6));
                     return g.finish({out});
                   }},
        OracleCase{"conv_valid_dilated_no_bias",
                   [] {
                     Graph g;
                     const int in = g.input({1, 8, 7, 2});
                     const int out = g.op(tfl::BuiltinOperator_CONV_2D, {in, g.weights({3, 3, 3, 2})}, {1, 4, 3, 3},
                                          testing::conv2dOptions(Padding_VALID, 1, 1, ActivationFunctionType_NONE, 2, 2));
                     return g.finish({out});
                   }},
        OracleCase{"depthwise_same_multiplier2_relu",
                   [] {
                     Graph g;
                     const int in = g.input({1, 6, 6, 3});
                     const int out = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {in, g.weights({1, 3, 3, 6}), g.weights({6})},
                                          {1, 6, 6, 6}, testing::depthwiseOptions(Padding_SAME, 1, 1, 2, ActivationFunctionType_RELU));
                     return g.finish({out});
                   }},
        OracleCase{"depthwise_valid_stride2",
                   [] {
                     Graph g;
                     const int in = g.input({1, 9, 9, 4});
                     const int out = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {in, g.weights({1, 3, 3, 4}), g.weights({4})},
                                          {1, 4, 4, 4}, testing::depthwiseOptions(Padding_VALID, 2, 2, 1));
                     return g.finish({out});
                   }},
        OracleCase{"fully_connected_relu",
                   [] {
                     Graph g;
                     const int in = g.input({1, 12});
                     const int out = g.op(tfl::BuiltinOperator_FULLY_CONNECTED, {in, g.weights({5, 12}), g.weights({5})}, {1, 5},
                                          testing::fullyConnectedOptions(ActivationFunctionType_RELU));
                     return g.finish({out});
                   }},
        // A head over a 4-D map: units in blocks of 4 over a depth whose last step of 8 is
        // odd (264 = 33 x 8), with and without bias, and 5 units (not a block multiple).
        OracleCase{"fully_connected_single_row_heads",
                   [] {
                     Graph g;
                     const int in = g.input({1, 3, 11, 8});
                     const int biased = g.op(tfl::BuiltinOperator_FULLY_CONNECTED, {in, g.weights({12, 264}), g.weights({12})},
                                             {1, 12}, testing::fullyConnectedOptions(ActivationFunctionType_RELU6));
                     const int plain = g.op(tfl::BuiltinOperator_FULLY_CONNECTED, {in, g.weights({8, 264})}, {1, 8},
                                            testing::fullyConnectedOptions());
                     const int odd = g.op(tfl::BuiltinOperator_FULLY_CONNECTED, {biased, g.weights({5, 12}), g.weights({5})},
                                          {1, 5}, testing::fullyConnectedOptions());
                     return g.finish({biased, plain, odd});
                   }},
        OracleCase{"elementwise_broadcast",
                   [] {
                     Graph g;
                     const int in = g.input({1, 4, 4, 3});
                     const int sum = g.op(tfl::BuiltinOperator_ADD, {in, g.weights({3})}, {1, 4, 4, 3},
                                          testing::binaryOptions(tfl::BuiltinOperator_ADD, ActivationFunctionType_RELU6));
                     const int product = g.op(tfl::BuiltinOperator_MUL, {sum, in}, {1, 4, 4, 3},
                                              testing::binaryOptions(tfl::BuiltinOperator_MUL));
                     const int difference = g.op(tfl::BuiltinOperator_SUB, {product, g.weights({1, 4, 1, 1})}, {1, 4, 4, 3},
                                                 testing::binaryOptions(tfl::BuiltinOperator_SUB, ActivationFunctionType_RELU));
                     return g.finish({difference});
                   }},
        OracleCase{"activations",
                   [] {
                     Graph g;
                     const int in = g.input({1, 3, 3, 4});
                     const int relu = g.op(tfl::BuiltinOperator_RELU, {in}, {1, 3, 3, 4});
                     const int relu6 = g.op(tfl::BuiltinOperator_RELU6, {in}, {1, 3, 3, 4});
                     const int logistic = g.op(tfl::BuiltinOperator_LOGISTIC, {in}, {1, 3, 3, 4});
                     const int swish = g.op(tfl::BuiltinOperator_HARD_SWISH, {in}, {1, 3, 3, 4});
                     return g.finish({relu, relu6, logistic, swish});
                   }},
        OracleCase{"softmax",
                   [] {
                     Graph g;
                     const int in = g.input({2, 26});
                     const int plain = g.op(tfl::BuiltinOperator_SOFTMAX, {in}, {2, 26}, testing::softmaxOptions(1.0F));
                     const int cooled = g.op(tfl::BuiltinOperator_SOFTMAX, {in}, {2, 26}, testing::softmaxOptions(0.5F));
                     return g.finish({plain, cooled});
                   }},
        OracleCase{"pooling",
                   [] {
                     Graph g;
                     const int in = g.input({1, 7, 8, 3});
                     const int maxSame = g.op(tfl::BuiltinOperator_MAX_POOL_2D, {in}, {1, 4, 4, 3},
                                              testing::poolOptions(Padding_SAME, 2, 2, 3, 3));
                     const int averageSame = g.op(tfl::BuiltinOperator_AVERAGE_POOL_2D, {in}, {1, 4, 4, 3},
                                                  testing::poolOptions(Padding_SAME, 2, 2, 3, 3));
                     const int averageValid = g.op(tfl::BuiltinOperator_AVERAGE_POOL_2D, {in}, {1, 3, 4, 3},
                                                   testing::poolOptions(Padding_VALID, 2, 2, 2, 2, ActivationFunctionType_RELU));
                     return g.finish({maxSame, averageSame, averageValid});
                   }},
        // Even sizes, where a 2 x 2 window of stride 2 halves the image without padding.
        OracleCase{"average_pool_halving",
                   [] {
                     Graph g;
                     const int in = g.input({1, 6, 8, 3});
                     const int valid = g.op(tfl::BuiltinOperator_AVERAGE_POOL_2D, {in}, {1, 3, 4, 3},
                                            testing::poolOptions(Padding_VALID, 2, 2, 2, 2, ActivationFunctionType_RELU6));
                     const int same = g.op(tfl::BuiltinOperator_AVERAGE_POOL_2D, {in}, {1, 3, 4, 3},
                                           testing::poolOptions(Padding_SAME, 2, 2, 2, 2));
                     return g.finish({valid, same});
                   }},
        // The halving pool with the input normalisation after it folded in (single-value
        // and per-channel constants, a clamp on the last step), and a second pool whose
        // average is also an output, so that only the step after it can join.
        OracleCase{"average_pool_halving_then_affine",
                   [] {
                     Graph g;
                     const int in = g.input({1, 6, 8, 3});
                     const int pooled = g.op(tfl::BuiltinOperator_AVERAGE_POOL_2D, {in}, {1, 3, 4, 3},
                                             testing::poolOptions(Padding_VALID, 2, 2, 2, 2));
                     const int scaled = g.op(tfl::BuiltinOperator_MUL, {g.weights({1}), pooled}, {1, 3, 4, 3},
                                             testing::binaryOptions(tfl::BuiltinOperator_MUL));
                     const int shifted = g.op(tfl::BuiltinOperator_ADD, {scaled, g.weights({3})}, {1, 3, 4, 3},
                                              testing::binaryOptions(tfl::BuiltinOperator_ADD));
                     const int clamped = g.op(tfl::BuiltinOperator_SUB, {shifted, g.weights({1, 1, 1, 3})}, {1, 3, 4, 3},
                                              testing::binaryOptions(tfl::BuiltinOperator_SUB, ActivationFunctionType_RELU6));
                     const int kept = g.op(tfl::BuiltinOperator_AVERAGE_POOL_2D, {in}, {1, 3, 4, 3},
                                           testing::poolOptions(Padding_SAME, 2, 2, 2, 2));
                     const int after = g.op(tfl::BuiltinOperator_MUL, {kept, g.weights({3})}, {1, 3, 4, 3},
                                            testing::binaryOptions(tfl::BuiltinOperator_MUL));
                     return g.finish({clamped, kept, after});
                   }},
        // Three and four channels take the two-pixels-a-register path; an odd width leaves
        // each row's last pixel on its own.
        OracleCase{"average_pool_halving_rgb_odd_width",
                   [] { return halvingPoolThenAffine(3, 10); }},
        OracleCase{"average_pool_halving_four_channels", [] { return halvingPoolThenAffine(4, 6); }},
        // A feature map of 16 channels halved on its own, its RELU6 kept.
        OracleCase{"average_pool_halving_feature_map",
                   [] {
                     Graph g;
                     const int in = g.input({1, 4, 6, 16});
                     return g.finish({g.op(tfl::BuiltinOperator_AVERAGE_POOL_2D, {in}, {1, 2, 3, 16},
                                           testing::poolOptions(Padding_VALID, 2, 2, 2, 2, ActivationFunctionType_RELU6))});
                   }},
        OracleCase{"mean_over_height_and_width",
                   [] {
                     Graph g;
                     const int in = g.input({1, 5, 4, 6});
                     const int axes = g.spec.addIntConstant("axes", {2}, {1, 2});
                     const int flat = g.op(tfl::BuiltinOperator_MEAN, {in, axes}, {1, 6}, testing::reducerOptions(false));
                     const int kept = g.op(tfl::BuiltinOperator_MEAN, {in, axes}, {1, 1, 1, 6}, testing::reducerOptions(true));
                     return g.finish({flat, kept});
                   }},
        OracleCase{"pad_reshape_concatenation",
                   [] {
                     Graph g;
                     const int in = g.input({1, 4, 4, 3});
                     const int paddings = g.spec.addIntConstant("paddings", {4, 2}, {0, 0, 1, 2, 0, 1, 0, 3});
                     const int padded = g.op(tfl::BuiltinOperator_PAD, {in, paddings}, {1, 7, 5, 6});
                     const int channels = g.op(tfl::BuiltinOperator_CONCATENATION, {in, in}, {1, 4, 4, 6},
                                               testing::concatenationOptions(-1));
                     const int flatA = g.op(tfl::BuiltinOperator_RESHAPE, {padded}, {1, 210}, testing::reshapeOptions({1, 210}));
                     const int flatB = g.op(tfl::BuiltinOperator_RESHAPE, {channels}, {1, 96}, testing::reshapeOptions({1, 96}));
                     const int joined = g.op(tfl::BuiltinOperator_CONCATENATION, {flatA, flatB}, {1, 306},
                                             testing::concatenationOptions(1));
                     return g.finish({joined});
                   }},
        OracleCase{"detector_like_block",
                   [] {
                     // The published face detector's pattern: strided convolution, a
                     // residual depthwise branch against a pooled and channel-padded
                     // shortcut, two heads flattened and joined.
                     Graph g;
                     const int in = g.input({1, 16, 16, 3});
                     const int stem = g.op(tfl::BuiltinOperator_CONV_2D, {in, g.weights({8, 5, 5, 3}), g.weights({8})},
                                           {1, 8, 8, 8}, testing::conv2dOptions(Padding_SAME, 2, 2, ActivationFunctionType_RELU));
                     const int dw = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {stem, g.weights({1, 3, 3, 8}), g.weights({8})},
                                         {1, 4, 4, 8}, testing::depthwiseOptions(Padding_SAME, 2, 2, 1));
                     const int pw = g.op(tfl::BuiltinOperator_CONV_2D, {dw, g.weights({12, 1, 1, 8}), g.weights({12})},
                                         {1, 4, 4, 12}, testing::conv2dOptions(Padding_VALID, 1, 1));
                     const int pooled = g.op(tfl::BuiltinOperator_MAX_POOL_2D, {stem}, {1, 4, 4, 8},
                                             testing::poolOptions(Padding_VALID, 2, 2, 2, 2));
                     const int paddings = g.spec.addIntConstant("channel_pad", {4, 2}, {0, 0, 0, 0, 0, 0, 0, 4});
                     const int shortcut = g.op(tfl::BuiltinOperator_PAD, {pooled, paddings}, {1, 4, 4, 12});
                     const int sum = g.op(tfl::BuiltinOperator_ADD, {pw, shortcut}, {1, 4, 4, 12},
                                          testing::binaryOptions(tfl::BuiltinOperator_ADD, ActivationFunctionType_RELU));
                     const int boxes = g.op(tfl::BuiltinOperator_CONV_2D, {sum, g.weights({4, 1, 1, 12}), g.weights({4})},
                                            {1, 4, 4, 4}, testing::conv2dOptions(Padding_SAME, 1, 1));
                     const int coarse = g.op(tfl::BuiltinOperator_CONV_2D, {sum, g.weights({4, 3, 3, 12}), g.weights({4})},
                                             {1, 2, 2, 4}, testing::conv2dOptions(Padding_SAME, 2, 2));
                     const int flatFine = g.op(tfl::BuiltinOperator_RESHAPE, {boxes}, {1, 16, 4}, testing::reshapeOptions({1, 16, 4}));
                     const int flatCoarse = g.op(tfl::BuiltinOperator_RESHAPE, {coarse}, {1, 4, 4}, testing::reshapeOptions({1, 4, 4}));
                     const int joined = g.op(tfl::BuiltinOperator_CONCATENATION, {flatFine, flatCoarse}, {1, 20, 4},
                                             testing::concatenationOptions(1));
                     const int score = g.op(tfl::BuiltinOperator_LOGISTIC, {joined}, {1, 20, 4});
                     return g.finish({joined, score});
                   }},
        OracleCase{"residual_block_run_as_one",
                   [] {
                     // Depthwise 3 x 3, a 1 x 1 convolution widening 16 to 24 channels and
                     // the add of a channel-padded shortcut: three operators the runtime
                     // runs as one, here on an odd-sized image so that every border counts.
                     Graph g;
                     const int in = g.input({1, 5, 7, 16});
                     const int paddings = g.spec.addIntConstant("channel_pad", {4, 2}, {0, 0, 0, 0, 0, 0, 0, 8});
                     const int shortcut = g.op(tfl::BuiltinOperator_PAD, {in, paddings}, {1, 5, 7, 24});
                     const int dw = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {in, g.weights({1, 3, 3, 16}), g.weights({16})},
                                         {1, 5, 7, 16}, testing::depthwiseOptions(Padding_SAME, 1, 1, 1));
                     const int pw = g.op(tfl::BuiltinOperator_CONV_2D, {dw, g.weights({24, 1, 1, 16}), g.weights({24})},
                                         {1, 5, 7, 24}, testing::conv2dOptions(Padding_SAME, 1, 1));
                     const int sum = g.op(tfl::BuiltinOperator_ADD, {shortcut, pw}, {1, 5, 7, 24},
                                          testing::binaryOptions(tfl::BuiltinOperator_ADD, ActivationFunctionType_RELU6));
                     return g.finish({sum});
                   }},
        // Chains the runtime runs row by row as one kernel, with channel counts that leave
        // a short last group of 8: the detector's order (PAD of the input after the 1 x 1
        // step, then ADD and RELU), a classifier's clamped depthwise and 1 x 1 pair, and
        // a lone 1 x 1 step with the input added back.
        OracleCase{"chain_padded_residual_odd_channels", [] { return paddedResidualBlock(5, 7, 12, 20); }},
        // The detector's 24 -> 28 block on a small grid: three whole groups of 8 with the
        // shortcut under all of them, and a short fourth group past it, run as their own parts.
        OracleCase{"chain_padded_residual_whole_groups_then_short", [] { return paddedResidualBlock(6, 9, 24, 28); }},
        OracleCase{"chain_clamped_depthwise_pointwise",
                   [] {
                     Graph g;
                     const int in = g.input({1, 6, 9, 5});
                     const int dw = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {in, g.weights({1, 3, 3, 5}), g.weights({5})},
                                         {1, 6, 9, 5},
                                         testing::depthwiseOptions(Padding_SAME, 1, 1, 1, ActivationFunctionType_RELU6));
                     return g.finish({g.op(tfl::BuiltinOperator_CONV_2D, {dw, g.weights({11, 1, 1, 5}), g.weights({11})},
                                           {1, 6, 9, 11},
                                           testing::conv2dOptions(Padding_SAME, 1, 1, ActivationFunctionType_RELU6))});
                   }},
        // Grids two and one column wide: every output is a first or last column, and the
        // windows of the first and last rows reach past the edges.
        OracleCase{"chain_depthwise_two_and_one_columns",
                   [] {
                     Graph g;
                     const int in = g.input({1, 5, 2, 9});
                     const int dw = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {in, g.weights({1, 3, 3, 9}), g.weights({9})},
                                         {1, 5, 2, 9}, testing::depthwiseOptions(Padding_SAME, 1, 1, 1));
                     const int two = g.op(tfl::BuiltinOperator_CONV_2D, {dw, g.weights({10, 1, 1, 9}), g.weights({10})},
                                          {1, 5, 2, 10}, testing::conv2dOptions(Padding_SAME, 1, 1));
                     const int narrow = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {in, g.weights({1, 3, 3, 9}), g.weights({9})},
                                             {1, 3, 1, 9}, testing::depthwiseOptions(Padding_SAME, 2, 2, 1));
                     const int dwOne = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {narrow, g.weights({1, 3, 3, 9}), g.weights({9})},
                                            {1, 3, 1, 9}, testing::depthwiseOptions(Padding_SAME, 1, 1, 1));
                     const int one = g.op(tfl::BuiltinOperator_CONV_2D, {dwOne, g.weights({7, 1, 1, 9}), g.weights({7})},
                                          {1, 3, 1, 7}, testing::conv2dOptions(Padding_SAME, 1, 1, ActivationFunctionType_RELU));
                     return g.finish({two, one});
                   }},
        OracleCase{"chain_strided_depthwise_pointwise",
                   [] {
                     Graph g;
                     const int in = g.input({1, 7, 9, 12});
                     // Each depthwise step right before its 1 x 1 step, as the chain needs.
                     const int same = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {in, g.weights({1, 3, 3, 12}), g.weights({12})},
                                           {1, 4, 5, 12}, testing::depthwiseOptions(Padding_SAME, 2, 2, 1));
                     const int fromSame = g.op(tfl::BuiltinOperator_CONV_2D, {same, g.weights({16, 1, 1, 12}), g.weights({16})},
                                               {1, 4, 5, 16},
                                               testing::conv2dOptions(Padding_SAME, 1, 1, ActivationFunctionType_RELU6));
                     const int valid = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {in, g.weights({1, 3, 3, 12}), g.weights({12})},
                                            {1, 3, 4, 12}, testing::depthwiseOptions(Padding_VALID, 2, 2, 1));
                     const int fromValid = g.op(tfl::BuiltinOperator_CONV_2D, {valid, g.weights({9, 1, 1, 12}), g.weights({9})},
                                                {1, 3, 4, 9}, testing::conv2dOptions(Padding_SAME, 1, 1));
                     return g.finish({fromSame, fromValid});
                   }},
        OracleCase{"chain_pointwise_residual",
                   [] {
                     Graph g;
                     const int in = g.input({1, 4, 3, 10});
                     const int pw = g.op(tfl::BuiltinOperator_CONV_2D, {in, g.weights({10, 1, 1, 10}), g.weights({10})},
                                         {1, 4, 3, 10}, testing::conv2dOptions(Padding_SAME, 1, 1));
                     const int sum = g.op(tfl::BuiltinOperator_ADD, {in, pw}, {1, 4, 3, 10},
                                          testing::binaryOptions(tfl::BuiltinOperator_ADD, ActivationFunctionType_RELU6));
                     return g.finish({g.op(tfl::BuiltinOperator_RELU, {sum}, {1, 4, 3, 10})});
                   }},
        // A strided block in the detector's order: depthwise stride 2 and the input's max
        // pool, the 1 x 1 step, the pool padded in channels and added, RELU; run as one
        // chain. Then the same with nothing adding the pool back, where the pool stays apart.
        OracleCase{"chain_strided_block_pooled_residual",
                   [] {
                     Graph g;
                     const int in = g.input({1, 10, 14, 12});
                     const int dw = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {in, g.weights({1, 3, 3, 12}), g.weights({12})},
                                         {1, 5, 7, 12}, testing::depthwiseOptions(Padding_SAME, 2, 2, 1));
                     const int pooled = g.op(tfl::BuiltinOperator_MAX_POOL_2D, {in}, {1, 5, 7, 12},
                                             testing::poolOptions(Padding_VALID, 2, 2, 2, 2));
                     const int pw = g.op(tfl::BuiltinOperator_CONV_2D, {dw, g.weights({20, 1, 1, 12}), g.weights({20})},
                                         {1, 5, 7, 20}, testing::conv2dOptions(Padding_SAME, 1, 1));
                     const int paddings = g.spec.addIntConstant("channel_pad", {4, 2}, {0, 0, 0, 0, 0, 0, 0, 8});
                     const int shortcut = g.op(tfl::BuiltinOperator_PAD, {pooled, paddings}, {1, 5, 7, 20});
                     const int sum = g.op(tfl::BuiltinOperator_ADD, {pw, shortcut}, {1, 5, 7, 20},
                                          testing::binaryOptions(tfl::BuiltinOperator_ADD));
                     const int block = g.op(tfl::BuiltinOperator_RELU, {sum}, {1, 5, 7, 20});
                     const int dw2 = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {in, g.weights({1, 3, 3, 12}), g.weights({12})},
                                          {1, 5, 7, 12}, testing::depthwiseOptions(Padding_SAME, 2, 2, 1));
                     const int lonePool = g.op(tfl::BuiltinOperator_MAX_POOL_2D, {in}, {1, 5, 7, 12},
                                               testing::poolOptions(Padding_VALID, 2, 2, 2, 2));
                     const int pw2 = g.op(tfl::BuiltinOperator_CONV_2D, {dw2, g.weights({12, 1, 1, 12}), g.weights({12})},
                                          {1, 5, 7, 12}, testing::conv2dOptions(Padding_SAME, 1, 1, ActivationFunctionType_RELU));
                     return g.finish({block, lonePool, pw2});
                   }},
        // Two or four output channels past the last whole group of 8, run as a tail of their
        // own: a 1 x 1 step with the input added back under all four (12 -> 12), a block whose
        // padded shortcut stops before its last two (36 -> 42), a lone clamped 1 x 1 step to
        // 10 and another to 4 channels, where the tail is all there is (their weights large
        // enough for values past RELU6's bound).
        OracleCase{"chain_short_tails",
                   [] {
                     Graph g;
                     const int in = g.input({1, 5, 7, 12});
                     const int pw = g.op(tfl::BuiltinOperator_CONV_2D, {in, g.weights({12, 1, 1, 12}), g.weights({12})},
                                         {1, 5, 7, 12}, testing::conv2dOptions(Padding_SAME, 1, 1));
                     const int added = g.op(tfl::BuiltinOperator_ADD, {pw, in}, {1, 5, 7, 12},
                                            testing::binaryOptions(tfl::BuiltinOperator_ADD, ActivationFunctionType_RELU));
                     const int wide = g.op(tfl::BuiltinOperator_CONV_2D, {in, g.weights({36, 1, 1, 12}), g.weights({36})},
                                           {1, 5, 7, 36}, testing::conv2dOptions(Padding_SAME, 1, 1));
                     const int dw = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {wide, g.weights({1, 3, 3, 36}), g.weights({36})},
                                         {1, 5, 7, 36}, testing::depthwiseOptions(Padding_SAME, 1, 1, 1));
                     const int widened = g.op(tfl::BuiltinOperator_CONV_2D, {dw, g.weights({42, 1, 1, 36}), g.weights({42})},
                                              {1, 5, 7, 42}, testing::conv2dOptions(Padding_VALID, 1, 1));
                     const int paddings = g.spec.addIntConstant("channel_pad", {4, 2}, {0, 0, 0, 0, 0, 0, 0, 6});
                     const int shortcut = g.op(tfl::BuiltinOperator_PAD, {wide, paddings}, {1, 5, 7, 42});
                     const int block = g.op(tfl::BuiltinOperator_ADD, {widened, shortcut}, {1, 5, 7, 42},
                                            testing::binaryOptions(tfl::BuiltinOperator_ADD, ActivationFunctionType_RELU));
                     const int ten = g.op(tfl::BuiltinOperator_CONV_2D, {in, g.weights({10, 1, 1, 12}, 3.0F), g.weights({10})},
                                          {1, 5, 7, 10}, testing::conv2dOptions(Padding_SAME, 1, 1, ActivationFunctionType_RELU6));
                     const int four = g.op(tfl::BuiltinOperator_CONV_2D, {in, g.weights({4, 1, 1, 12}, 3.0F), g.weights({4})},
                                           {1, 5, 7, 4}, testing::conv2dOptions(Padding_SAME, 1, 1, ActivationFunctionType_RELU6));
                     return g.finish({added, block, ten, four});
                   }},
        // Every split of the output channels into register parts (1, 4 and 5 groups of 8,
        // short last groups), on a grid narrow enough that several rows share one pass.
        OracleCase{"chain_channel_parts_narrow_grid",
                   [] {
                     Graph g;
                     const int in = g.input({1, 9, 5, 12});
                     std::vector<int> outs;
                     for (int channels : {6, 28, 36}) {
                       const int dw = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {in, g.weights({1, 3, 3, 12}), g.weights({12})},
                                           {1, 9, 5, 12}, testing::depthwiseOptions(Padding_SAME, 1, 1, 1));
                       outs.push_back(g.op(tfl::BuiltinOperator_CONV_2D, {dw, g.weights({channels, 1, 1, 12}), g.weights({channels})},
                                           {1, 9, 5, channels},
                                           testing::conv2dOptions(Padding_SAME, 1, 1, ActivationFunctionType_RELU)));
                     }
                     return g.finish(outs);
                   }},
        // First convolutions on the image (few channels), run by their own kernel: the
        // detector's 5 x 5 stride 2 with a RELU after it, on sizes where SAME pads unevenly,
        // and a one-channel VALID window.
        OracleCase{"image_convolution_same_stride2_relu",
                   [] {
                     Graph g;
                     const int in = g.input({1, 11, 13, 3});
                     const int conv = g.op(tfl::BuiltinOperator_CONV_2D, {in, g.weights({24, 5, 5, 3}), g.weights({24})},
                                           {1, 6, 7, 24}, testing::conv2dOptions(Padding_SAME, 2, 2));
                     return g.finish({g.op(tfl::BuiltinOperator_RELU, {conv}, {1, 6, 7, 24})});
                   }},
        // The card classifier's 3 x 3 stride 2 on a row wide enough for whole register
        // blocks of pixels, then a pair and the border column.
        OracleCase{"image_convolution_3x3_stride2_wide_rows",
                   [] {
                     Graph g;
                     const int in = g.input({1, 7, 30, 3});
                     return g.finish({g.op(tfl::BuiltinOperator_CONV_2D, {in, g.weights({16, 3, 3, 3}), g.weights({16})},
                                           {1, 4, 15, 16},
                                           testing::conv2dOptions(Padding_SAME, 2, 2, ActivationFunctionType_RELU6))});
                   }},
        OracleCase{"image_convolution_valid_one_channel",
                   [] {
                     Graph g;
                     const int in = g.input({1, 9, 10, 1});
                     return g.finish({g.op(tfl::BuiltinOperator_CONV_2D, {in, g.weights({16, 3, 3, 1}), g.weights({16})},
                                           {1, 7, 8, 16},
                                           testing::conv2dOptions(Padding_VALID, 1, 1, ActivationFunctionType_RELU6))});
                   }},
        OracleCase{"classifier_like_block",
                   [] {
                     // A MobileNet tail: hard swish, global mean, dense layer, softmax.
                     Graph g;
                     const int in = g.input({1, 12, 12, 3});
                     const int conv = g.op(tfl::BuiltinOperator_CONV_2D, {in, g.weights({16, 3, 3, 3}), g.weights({16})},
                                           {1, 6, 6, 16}, testing::conv2dOptions(Padding_SAME, 2, 2));
                     const int swish = g.op(tfl::BuiltinOperator_HARD_SWISH, {conv}, {1, 6, 6, 16});
                     const int axes = g.spec.addIntConstant("axes", {2}, {1, 2});
                     const int pooled = g.op(tfl::BuiltinOperator_MEAN, {swish, axes}, {1, 16}, testing::reducerOptions(false));
                     const int dense = g.op(tfl::BuiltinOperator_FULLY_CONNECTED, {pooled, g.weights({26, 16}), g.weights({26})},
                                            {1, 26}, testing::fullyConnectedOptions());
                     const int scores = g.op(tfl::BuiltinOperator_SOFTMAX, {dense}, {1, 26}, testing::softmaxOptions(1.0F));
                     return g.finish({scores});
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// PRELU as the model writes it, or decomposed into operators Arm NN reads (see armnn_twin.h).
enum class PreluForm { op, decomposed };

struct PreluCase {
  const char* name;
  std::function<std::vector<std::uint8_t>(PreluForm)> model;
};

void PrintTo(const PreluCase& c, std::ostream* os) { *os << c.name; }

int prelu(Graph& g, PreluForm form, int x, std::vector<int> slopeShape) {
  const int slopes = g.weights(std::move(slopeShape));
  const std::vector<int> shape = g.shape(x);
  if (form == PreluForm::op) return g.op(tfl::BuiltinOperator_PRELU, {x, slopes}, shape);
  return testing::addDecomposedPrelu(g.spec, x, slopes, shape, "t" + std::to_string(g.spec.tensors.size()));
}

// A 3 x 3 depthwise step, a 1 x 1 convolution to `channels`, the input added back (through a
// channel PAD when it widens; its 2 x 2 max pool when the step strides), then PRELU: the
// face-landmark network's residual block. Its deeper strided blocks take the pool after the
// 1 x 1 step (`poolLate`).
int landmarkBlock(Graph& g, PreluForm form, int in, int channels, int stride, bool poolLate = false) {
  const std::vector<int> inShape = g.shape(in);
  const int h = inShape[1] / stride;
  const int w = inShape[2] / stride;
  const int c = inShape[3];
  const int dw = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {in, g.weights({1, 3, 3, c}), g.weights({c})}, {1, h, w, c},
                      testing::depthwiseOptions(Padding_SAME, stride, stride, 1));
  const auto pool = [&] {
    return g.op(tfl::BuiltinOperator_MAX_POOL_2D, {in}, {1, h, w, c}, testing::poolOptions(Padding_VALID, 2, 2, 2, 2));
  };
  int shortcut = stride == 2 && !poolLate ? pool() : in;
  const int pw = g.op(tfl::BuiltinOperator_CONV_2D, {dw, g.weights({channels, 1, 1, c}), g.weights({channels})},
                      {1, h, w, channels}, testing::conv2dOptions(Padding_VALID, 1, 1));
  if (stride == 2 && poolLate) shortcut = pool();
  if (channels != c) {
    const int paddings = g.spec.addIntConstant("channel_pad", {4, 2}, {0, 0, 0, 0, 0, 0, 0, channels - c});
    shortcut = g.op(tfl::BuiltinOperator_PAD, {shortcut, paddings}, {1, h, w, channels});
  }
  const int sum = g.op(tfl::BuiltinOperator_ADD, {pw, shortcut}, {1, h, w, channels},
                       testing::binaryOptions(tfl::BuiltinOperator_ADD));
  return prelu(g, form, sum, {1, 1, channels});
}

class SdkOraclePrelu : public ::testing::TestWithParam<PreluCase> {};

// Against the twin built alongside, and against the one written back from the loaded graph
// (what the shipped models with PRELU are checked against).
TEST_P(SdkOraclePrelu, AgreesWithArmnnOnTheDecomposedTwin) {
  const auto bytes = GetParam().model(PreluForm::op);
  const auto built = GetParam().model(PreluForm::decomposed);
  expectAgreement(bytes, 9, &built);
  const auto written = testing::armnnReadableTwin(Model::fromBytes(bytes)->graph());
  expectAgreement(bytes, 9, &written);
}

INSTANTIATE_TEST_SUITE_P(
    Operators, SdkOraclePrelu,
    ::testing::Values(
        // On its own kernel: one slope per channel (12: a whole and a short group of 8) and
        // one slope for all.
        PreluCase{"alone_per_channel_and_single_slope",
                  [](PreluForm form) {
                    Graph g;
                    const int in = g.input({1, 5, 6, 12});
                    return g.finish({prelu(g, form, in, {12}), prelu(g, form, in, {1})});
                  }},
        // Folded into the image convolution's store, border and interior pixels, after the
        // convolution's own clamp.
        PreluCase{"image_convolution_clamped_then_prelu",
                  [](PreluForm form) {
                    Graph g;
                    const int in = g.input({1, 13, 14, 3});
                    const int stem = g.op(tfl::BuiltinOperator_CONV_2D, {in, g.weights({16, 3, 3, 3}), g.weights({16})},
                                          {1, 7, 7, 16},
                                          testing::conv2dOptions(Padding_SAME, 2, 2, ActivationFunctionType_RELU6));
                    return g.finish({prelu(g, form, stem, {1, 1, 16})});
                  }},
        // The face-landmark network's opening at a small size: the stem and its PRELU, a
        // residual block of 16 (whole groups), a strided one widening to 20 through the
        // pool and PAD (a short group, the shortcut ending inside it), then a 1 x 1 step
        // with PRELU whose value is also an output, so that PRELU cannot be folded there.
        PreluCase{"landmark_like_blocks",
                  [](PreluForm form) {
                    Graph g;
                    const int in = g.input({1, 24, 20, 3});
                    const int stem = g.op(tfl::BuiltinOperator_CONV_2D, {in, g.weights({16, 3, 3, 3}), g.weights({16})},
                                          {1, 12, 10, 16}, testing::conv2dOptions(Padding_SAME, 2, 2));
                    const int block = landmarkBlock(g, form, prelu(g, form, stem, {1, 1, 16}), 16, 1);
                    const int strided = landmarkBlock(g, form, block, 20, 2);
                    const int head = g.op(tfl::BuiltinOperator_CONV_2D, {strided, g.weights({8, 1, 1, 20}), g.weights({8})},
                                          {1, 6, 5, 8}, testing::conv2dOptions(Padding_VALID, 1, 1));
                    return g.finish({prelu(g, form, head, {8}), head});
                  }},
        // The deeper strided block: the pool after the 1 x 1 step, no PAD; 12 channels, a
        // whole and a short group.
        PreluCase{"landmark_strided_block_pool_after_pointwise",
                  [](PreluForm form) {
                    Graph g;
                    const int in = g.input({1, 8, 10, 12});
                    return g.finish({landmarkBlock(g, form, in, 12, 2, true)});
                  }},
        // A 1 x 1 step alone with PRELU folded, 11 channels (a short group only).
        PreluCase{"pointwise_then_prelu",
                  [](PreluForm form) {
                    Graph g;
                    const int in = g.input({1, 4, 7, 9});
                    const int pw = g.op(tfl::BuiltinOperator_CONV_2D, {in, g.weights({11, 1, 1, 9}), g.weights({11})},
                                        {1, 4, 7, 11}, testing::conv2dOptions(Padding_VALID, 1, 1));
                    return g.finish({prelu(g, form, pw, {1, 1, 11})});
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Whole networks of the shipped models' shapes, at reduced input sizes to stay quick.
TEST(SdkOracleNetworks, DetectorAndClassifierArchitecturesAgree) {
  expectAgreement(testing::blazeFaceLikeDetector(64), 3);
  expectAgreement(testing::mobileNetV2LikeClassifier(64, 0.35F, 26), 4);
}

// Arm NN reads no DEQUANTIZE output as a filter, so it runs the float32 twin of the model:
// the float16 values are exact in float32, and the results must agree.
TEST(SdkOracleFloat16, DequantizedWeightsMatchTheirFloat32Twin) {
  const std::vector<std::uint16_t> halves{0x3800, 0xB400, 0x3E00, 0xBC00, 0x3000, 0x4000, 0xBA00, 0x3600};
  const std::vector<float> values{0.5F, -0.25F, 1.5F, -1.0F, 0.125F, 2.0F, -0.75F, 0.375F};
  std::vector<std::uint16_t> halfFilter;
  std::vector<float> floatFilter;
  for (std::size_t i = 0; i < 2 * 3 * 3 * 2; ++i) {
    halfFilter.push_back(halves[i % halves.size()]);
    floatFilter.push_back(values[i % values.size()]);
  }
  const auto build = [&](bool half) {
    Graph g;
    const int in = g.input({1, 5, 5, 2});
    int filter = 0;
    if (half) {
      const int packed = g.spec.addHalfConstant("filter_fp16", {2, 3, 3, 2}, halfFilter);
      filter = g.op(tfl::BuiltinOperator_DEQUANTIZE, {packed}, {2, 3, 3, 2});
    } else {
      filter = g.spec.addConstant("filter", {2, 3, 3, 2}, floatFilter);
    }
    const int bias = g.spec.addConstant("bias", {2}, {0.25F, -0.5F});
    const int out = g.op(tfl::BuiltinOperator_CONV_2D, {in, filter, bias}, {1, 5, 5, 2},
                         testing::conv2dOptions(Padding_SAME, 1, 1));
    return g.finish({out});
  };
  const auto twin = build(false);
  expectAgreement(build(true), 5, &twin);
}

// The three shipped models.
TEST(SdkOracleShippedModels, AgreeWithArmnnReference) {
  const std::filesystem::path root = EKYC_SDK_ASSET_ROOT;
  int found = 0;
  for (std::string_view asset : {kCardClassifierAsset, kFaceDetectorAsset, kFaceLivenessAsset}) {
    const std::filesystem::path path = root / asset;
    if (!std::filesystem::exists(path)) continue;
    ++found;
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(path.string());
    const auto model = Model::fromBytes(bytes);
    if (testing::hasPrelu(model->graph())) {
      const auto twin = testing::armnnReadableTwin(model->graph());
      expectAgreement(bytes, 11, &twin);
    } else {
      expectAgreement(bytes, 11);
    }
  }
  EXPECT_EQ(found, 3) << "model files missing under " << root / "models";
}

}  // namespace
}  // namespace ekyc_sdk
