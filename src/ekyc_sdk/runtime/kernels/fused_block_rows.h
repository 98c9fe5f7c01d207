#pragma once

#include <vector>

// What the fused residual block's row loops share (fused_block.cpp builds the block and
// runs it row by row; each target brings its own loops).
namespace ekyc_sdk::runtime::fused_block {

// Channel counts a block is built for: steps of 8 (one AVX2 vector, two NEON ones) up to 64.
inline constexpr int kChannelStep = 8;
inline constexpr int kMaxChannels = 64;

struct BlockShape {
  int height = 0;
  int width = 0;
  int channels = 0;     // in, and through the depthwise step
  int outChannels = 0;  // after the 1 x 1 step
};

// Everything one row needs; the weights are laid out for the row loops at build time.
struct BlockData {
  BlockShape shape;
  const float* input = nullptr;
  const float* residual = nullptr;
  float* output = nullptr;
  std::vector<float> depthwise;       // [3][3][channels]
  std::vector<float> depthwiseBias;   // [channels]
  std::vector<float> pointwise;       // [channels][outChannels]: one output row per input channel
  std::vector<float> pointwiseBias;   // [outChannels]
  float low = 0;
  float high = 0;
};

// The two loops of one row: row y of the depthwise step into `row` ([width][channels]);
// then that row through the 1 x 1 step, the residual add and the clamp into `out`.
struct RowLoops {
  void (*depthwise)(const BlockData& d, int y, float* row);
  void (*pointwise)(const BlockData& d, const float* row, const float* residual, float* out);
};

// Plain C++ loops for any target, left to the compiler to vectorise. They do the same
// fused multiply-adds in the same order as the AVX2 loops, so both give the same floats.
RowLoops portableRowLoops();

}  // namespace ekyc_sdk::runtime::fused_block
