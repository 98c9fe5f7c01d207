#include "ekyc_sdk/runtime/kernels/fused_block_rows.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ekyc_sdk::runtime::fused_block {
namespace {

// Channels go in groups of kChannelStep with a fixed-length inner loop: the compiler turns
// each group into vector instructions (two NEON fused multiply-adds on arm64). std::fma
// keeps every tap rounded once, as the other paths and XNNPACK's kernels do.
constexpr int kStep = kChannelStep;

void depthwiseRow(const BlockData& d, int y, float* row) {
  const BlockShape& s = d.shape;
  const auto c = static_cast<std::size_t>(s.channels);
  const auto width = static_cast<std::size_t>(s.width);
  const int y0 = std::max(y - 1, 0);
  const int y1 = std::min(y + 1, s.height - 1);
  for (int x = 0; x < s.width; ++x) {
    // Border pixels skip the taps outside the image. Taps are summed column by column
    // onto the bias.
    const int x0 = std::max(x - 1, 0);
    const int x1 = std::min(x + 1, s.width - 1);
    for (std::size_t g = 0; g < c; g += kStep) {
      float acc[kStep];
      std::copy_n(d.depthwiseBias.data() + g, kStep, acc);
      for (int ix = x0; ix <= x1; ++ix) {
        for (int iy = y0; iy <= y1; ++iy) {
          const float* in = d.input + (static_cast<std::size_t>(iy) * width + static_cast<std::size_t>(ix)) * c + g;
          const float* w = d.depthwise.data() + static_cast<std::size_t>((iy - y + 1) * 3 + (ix - x + 1)) * c + g;
          for (int l = 0; l < kStep; ++l) acc[l] = std::fma(in[l], w[l], acc[l]);
        }
      }
      std::copy_n(acc, kStep, row + static_cast<std::size_t>(x) * c + g);
    }
  }
}

void pointwiseRow(const BlockData& d, const float* row, const float* residual, float* out) {
  const auto c = static_cast<std::size_t>(d.shape.channels);
  const auto co = static_cast<std::size_t>(d.shape.outChannels);
  for (std::size_t x = 0; x < static_cast<std::size_t>(d.shape.width); ++x) {
    float acc[kMaxChannels];
    std::copy_n(d.pointwiseBias.data(), co, acc);
    const float* pixel = row + x * c;
    for (std::size_t ci = 0; ci < c; ++ci) {
      const float value = pixel[ci];
      const float* __restrict w = d.pointwise.data() + ci * co;
      for (std::size_t g = 0; g < co; g += kStep) {
        for (int l = 0; l < kStep; ++l) acc[g + l] = std::fma(value, w[g + l], acc[g + l]);
      }
    }
    const float* shortcut = residual + x * co;
    float* to = out + x * co;
    // The clamp picks as the vector max and min do: the bound on ties, so -0 becomes 0.
    for (std::size_t o = 0; o < co; ++o) {
      const float sum = acc[o] + shortcut[o];
      const float floor = sum > d.low ? sum : d.low;
      to[o] = floor < d.high ? floor : d.high;
    }
  }
}

}  // namespace

RowLoops portableRowLoops() { return {depthwiseRow, pointwiseRow}; }

}  // namespace ekyc_sdk::runtime::fused_block
