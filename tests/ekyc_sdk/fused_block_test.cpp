// The detector's residual block run as one kernel: its portable row loops (what arm64 runs)
// and the target's own (AVX2 on x86-64) against the three operators run apart on XNNPACK.
#include "ekyc_sdk/runtime/interpreter.h"
#include "ekyc_sdk/runtime/kernels/fused_block.h"
#include "ekyc_sdk/runtime/model.h"
#include "graph_writer.h"
#include "model_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace ekyc_sdk {
namespace {

using testing::GraphWriter;

struct BlockCase {
  int height, width, channels, outChannels;
  tfl::ActivationFunctionType activation;
};

// Depthwise 3 x 3, 1 x 1 convolution, add of a second input; `exposeDepthwise` makes the
// depthwise result a model output too, so the runtime cannot fuse and runs three operators.
void PrintTo(const BlockCase& c, std::ostream* os) {
  *os << c.height << "x" << c.width << ", " << c.channels << " to " << c.outChannels << " channels";
}

std::vector<std::uint8_t> residualBlock(const BlockCase& c, bool exposeDepthwise) {
  GraphWriter g;
  const int in = g.input({1, c.height, c.width, c.channels});
  const int shortcut = g.spec.addTensor("shortcut", {1, c.height, c.width, c.outChannels});
  g.spec.inputs = {in, shortcut};
  const int dw = g.op(tfl::BuiltinOperator_DEPTHWISE_CONV_2D, {in, g.weights({1, 3, 3, c.channels}), g.weights({c.channels})},
                      {1, c.height, c.width, c.channels}, testing::depthwiseOptions(tfl::Padding_SAME, 1, 1, 1));
  const int pw = g.op(tfl::BuiltinOperator_CONV_2D,
                      {dw, g.weights({c.outChannels, 1, 1, c.channels}), g.weights({c.outChannels})},
                      {1, c.height, c.width, c.outChannels}, testing::conv2dOptions(tfl::Padding_SAME, 1, 1));
  const int sum = g.op(tfl::BuiltinOperator_ADD, {pw, shortcut}, {1, c.height, c.width, c.outChannels},
                       testing::binaryOptions(tfl::BuiltinOperator_ADD, c.activation));
  return g.finish(exposeDepthwise ? std::vector<int>{sum, dw} : std::vector<int>{sum});
}

std::vector<float> runInterpreter(const std::vector<std::uint8_t>& bytes, const std::vector<float>& input,
                                  const std::vector<float>& shortcut, int threads) {
  Interpreter interpreter(Model::fromBytes(bytes), {.threads = threads});
  std::copy(input.begin(), input.end(), interpreter.input(0).begin());
  std::copy(shortcut.begin(), shortcut.end(), interpreter.input(1).begin());
  interpreter.invoke();
  const auto out = interpreter.output(0);
  return {out.begin(), out.end()};
}

// The portable loops built straight from the graph, each tensor in a buffer of its own.
std::vector<float> runPortable(const std::vector<std::uint8_t>& bytes, const std::vector<float>& input,
                               const std::vector<float>& shortcut) {
  const auto model = Model::fromBytes(bytes);
  const runtime::Graph& graph = model->graph();
  std::vector<std::vector<float>> buffers(graph.tensors.size());
  std::vector<const float*> readable(graph.tensors.size(), nullptr);
  std::vector<float*> writable(graph.tensors.size(), nullptr);
  for (std::size_t i = 0; i < graph.tensors.size(); ++i) {
    if (graph.tensors[i].isConstant) {
      readable[i] = graph.tensors[i].floats.data();
      continue;
    }
    buffers[i].assign(graph.tensors[i].info.elementCount() + runtime::kSlackFloats, 0.0F);
    readable[i] = writable[i] = buffers[i].data();
  }
  std::copy(input.begin(), input.end(), writable[static_cast<std::size_t>(graph.inputs[0])]);
  std::copy(shortcut.begin(), shortcut.end(), writable[static_cast<std::size_t>(graph.inputs[1])]);
  auto kernel = runtime::createFusedResidualBlock(graph, 0, readable, writable, nullptr, runtime::FusedBlockPath::portable);
  if (!kernel) return {};
  kernel->run();
  const float* out = readable[static_cast<std::size_t>(graph.outputs[0])];
  return {out, out + graph.tensors[static_cast<std::size_t>(graph.outputs[0])].info.elementCount()};
}

float worstRelativeError(const std::vector<float>& ours, const std::vector<float>& expected) {
  float worst = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    worst = std::max(worst, std::fabs(ours[i] - expected[i]) / std::max(1.0F, std::fabs(expected[i])));
  }
  return worst;
}

// Where the target's own loops exist; elsewhere the runtime leaves the block to XNNPACK.
bool nativeLoopsFuse() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return true;
#endif
}

class SdkFusedBlock : public ::testing::TestWithParam<BlockCase> {};

// Sizes with every kind of border (one row, one column, odd sizes), channel counts from one
// vector to the largest, widening and narrowing, each clamp.
TEST_P(SdkFusedBlock, BothRowLoopsGiveTheThreeOperatorsResult) {
  const BlockCase& c = GetParam();
  const auto fused = residualBlock(c, false);
  const auto apart = residualBlock(c, true);
  const auto input = testing::randomValues(static_cast<std::size_t>(c.height * c.width * c.channels), 3, 2.0F);
  const auto shortcut = testing::randomValues(static_cast<std::size_t>(c.height * c.width * c.outChannels), 4, 2.0F);

  const auto expected = runInterpreter(apart, input, shortcut, 1);
  const auto portable = runPortable(fused, input, shortcut);
  ASSERT_EQ(portable.size(), expected.size()) << "the portable loops refused the block";
  // The same multiply-adds in XNNPACK's order: equal floats on x86-64; on arm64 XNNPACK's
  // own kernels may sum in another order, so a few units in the last place are allowed.
  EXPECT_LE(worstRelativeError(portable, expected), 1e-5F);
  for (int threads : {1, 2}) {
    const auto native = runInterpreter(fused, input, shortcut, threads);
    if (nativeLoopsFuse()) {
      EXPECT_EQ(0, std::memcmp(native.data(), portable.data(), native.size() * sizeof(float)))
          << "the target's own loops and the portable ones differ, " << threads << " threads";
    } else {
      EXPECT_LE(worstRelativeError(native, expected), 1e-5F) << threads << " threads";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SdkFusedBlock,
                         ::testing::Values(BlockCase{5, 7, 16, 24, tfl::ActivationFunctionType_RELU6},
                                           BlockCase{1, 1, 8, 8, tfl::ActivationFunctionType_NONE},
                                           BlockCase{1, 9, 24, 16, tfl::ActivationFunctionType_RELU},
                                           BlockCase{6, 1, 8, 64, tfl::ActivationFunctionType_NONE},
                                           BlockCase{4, 5, 64, 64, tfl::ActivationFunctionType_RELU},
                                           BlockCase{16, 16, 32, 40, tfl::ActivationFunctionType_RELU}),
                         [](const auto& info) {
                           const BlockCase& c = info.param;
                           return std::to_string(c.height) + "x" + std::to_string(c.width) + "_" +
                                  std::to_string(c.channels) + "to" + std::to_string(c.outChannels);
                         });

}  // namespace
}  // namespace ekyc_sdk
