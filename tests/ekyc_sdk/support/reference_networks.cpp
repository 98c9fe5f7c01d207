#include "reference_networks.h"

#include "graph_writer.h"

#include <algorithm>
#include <cmath>

namespace ekyc_sdk::testing {
namespace {

constexpr auto kRelu = tfl::ActivationFunctionType_RELU;
constexpr auto kRelu6 = tfl::ActivationFunctionType_RELU6;
constexpr auto kLinear = tfl::ActivationFunctionType_NONE;

// Depthwise then pointwise, added to a shortcut that is pooled when the block strides and
// channel-padded when it widens.
int blazeBlock(GraphWriter& g, int in, int channels, int stride) {
  const int branch = g.conv(g.depthwise(in, 3, stride, kLinear), channels, 1, 1, kLinear);
  int shortcut = stride == 2 ? g.maxPool2(in) : in;
  if (g.shape(shortcut)[3] != channels) shortcut = g.padChannels(shortcut, channels);
  return g.add(branch, shortcut, kRelu);
}

int flattenHead(GraphWriter& g, int features, int perCell, int values) {
  const std::vector<int> s = g.shape(features);
  const int head = g.conv(features, perCell * values, 1, 1, kLinear);
  return g.reshape(head, {1, s[1] * s[2] * perCell, values});
}

int roundChannels(float channels) { return std::max(8, static_cast<int>(channels + 4) / 8 * 8); }

}  // namespace

std::vector<std::uint8_t> blazeFaceLikeDetector(int size) {
  GraphWriter g;
  int x = g.conv(g.input({1, size, size, 3}), 24, 5, 2, kRelu);
  const struct { int channels, stride; } blocks[] = {
      {24, 1}, {28, 1}, {32, 2}, {36, 1}, {42, 1}, {48, 2}, {56, 1}, {64, 1}, {72, 1}, {80, 1}, {88, 1},
      {96, 2}, {96, 1}, {96, 1}, {96, 1}};
  int fine = 0;
  for (const auto& block : blocks) {
    if (block.channels == 96 && block.stride == 2) fine = x;
    x = blazeBlock(g, x, block.channels, block.stride);
  }
  for (int i = 0; i < 4; ++i) x = blazeBlock(g, x, 96, i == 0 ? 2 : 1);
  const int coarse = x;
  const int boxesFine = flattenHead(g, fine, 2, 16);
  const int boxesCoarse = flattenHead(g, coarse, 6, 16);
  const int scoresFine = flattenHead(g, fine, 2, 1);
  const int scoresCoarse = flattenHead(g, coarse, 6, 1);
  const int anchors = g.shape(boxesFine)[1] + g.shape(boxesCoarse)[1];
  const int boxes = g.op(tfl::BuiltinOperator_CONCATENATION, {boxesFine, boxesCoarse}, {1, anchors, 16}, concatenationOptions(1));
  const int scores = g.op(tfl::BuiltinOperator_CONCATENATION, {scoresFine, scoresCoarse}, {1, anchors, 1}, concatenationOptions(1));
  return g.finish({boxes, scores});
}

std::vector<std::uint8_t> mobileNetV2LikeClassifier(int size, float widthMultiplier, int classes) {
  GraphWriter g;
  int x = g.conv(g.input({1, size, size, 3}), roundChannels(32 * widthMultiplier), 3, 2, kRelu6);
  const struct { int expansion, channels, repeats, stride; } stages[] = {
      {1, 16, 1, 1}, {6, 24, 2, 2}, {6, 32, 3, 2}, {6, 64, 4, 2}, {6, 96, 3, 1}, {6, 160, 3, 2}, {6, 320, 1, 1}};
  for (const auto& stage : stages) {
    const int channels = roundChannels(static_cast<float>(stage.channels) * widthMultiplier);
    for (int r = 0; r < stage.repeats; ++r) {
      const int in = x;
      const int inChannels = g.shape(in)[3];
      int y = stage.expansion == 1 ? in : g.conv(in, inChannels * stage.expansion, 1, 1, kRelu6);
      y = g.depthwise(y, 3, r == 0 ? stage.stride : 1, kRelu6);
      y = g.conv(y, channels, 1, 1, kLinear);
      x = (r > 0 || (stage.stride == 1 && inChannels == channels)) ? g.add(y, in, kLinear) : y;
    }
  }
  x = g.conv(x, widthMultiplier > 1.0F ? roundChannels(1280 * widthMultiplier) : 1280, 1, 1, kRelu6);
  const int axes = g.spec.addIntConstant("axes", {2}, {1, 2});
  const int pooled = g.op(tfl::BuiltinOperator_MEAN, {x, axes}, {1, g.shape(x)[3]}, reducerOptions(false));
  const int dense = g.op(tfl::BuiltinOperator_FULLY_CONNECTED,
                         {pooled, g.weights({classes, g.shape(pooled)[1]}, 0.05F), g.weights({classes}, 0.1F)},
                         {1, classes}, fullyConnectedOptions());
  const int scores = g.op(tfl::BuiltinOperator_SOFTMAX, {dense}, {1, classes}, softmaxOptions(1.0F));
  return g.finish({scores});
}

}  // namespace ekyc_sdk::testing
