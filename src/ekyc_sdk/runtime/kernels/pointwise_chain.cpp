#include "ekyc_sdk/runtime/kernels/pointwise_chain.h"

#include "ekyc_sdk/runtime/kernels/activation.h"
#include "ekyc_sdk/runtime/kernels/graph_readers.h"
#include "ekyc_sdk/runtime/kernels/slope_store.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define EKYC_POINTWISE_CHAIN 1
#endif

namespace ekyc_sdk::runtime {

#ifdef EKYC_POINTWISE_CHAIN
#pragma GCC push_options
#pragma GCC target("avx2,fma")
namespace {

constexpr int kLanes = 8;
constexpr int kBandPixels = 96;  // at least, per 1 x 1 pass (48 measured 3% slower on the card classifier)

int roundUp(int channels) { return (channels + kLanes - 1) / kLanes * kLanes; }

// Lanes [0, count) of a group of 8 (count 8 and more means all).
__m256i laneMask(int count) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(std::min(count, kLanes)), lanes);
}

struct Chain {
  int height = 0;            // of the output (and of the input but for a strided depthwise step)
  int width = 0;
  int inHeight = 0;          // of the chain's input
  int inWidth = 0;
  int stride = 1;            // of the depthwise step
  int padTop = 0;
  int padLeft = 0;
  int inChannels = 0;        // of the chain's input (and of the depthwise step)
  int outChannels = 0;
  int rowStride = 0;         // floats per pixel in the 1 x 1 step's input row
  bool depthwise = false;
  bool residual = false;     // the input added back; its channels past inChannels are zero
  bool pooledResidual = false;  // what is added back is the input's 2 x 2 max pool (a strided block)
  const float* input = nullptr;
  float* output = nullptr;
  std::vector<float> dwWeights;  // [9][rowStride]: zero past inChannels
  std::vector<float> dwBias;     // [rowStride]
  std::vector<float> zeroRow;    // an input row of zeros (and slack), for windows past the top or bottom
  float dwLow = 0;
  float dwHigh = 0;
  bool dwClamped = false;        // the depthwise step has an activation (its range is not everything)
  std::vector<float> pwWeights;  // part by part (partCount), each [inChannels][its lanes]: zero past outChannels
  // When the last 2 or 4 output channels are not a whole group of 8: their count, and their
  // weights for K = 8 / tailLanes input channels a register, [inChannels / K][8] with lane
  // t * K + k holding output t's weight for the step's input k. 0 and empty otherwise.
  int tailLanes = 0;
  std::vector<float> tailWeights;
  std::vector<float> pwBias;     // [outPadded]
  float low = 0;
  float high = 0;
  std::vector<float> slopes;     // [outPadded] of a PRELU folded in after the clamp; empty without
};

// The output's clamp (its upper bound only when Capped: RELU has none), then the folded
// PRELU's slopes (those of channel `first` on) where there is one.
template <bool Capped>
__attribute__((always_inline)) inline __m256 finished(const Chain& d, __m256 sum, __m256 low, __m256 high,
                                                      std::size_t first) {
  __m256 clamped = _mm256_max_ps(sum, low);
  if constexpr (Capped) clamped = _mm256_min_ps(clamped, high);
  return d.slopes.empty() ? clamped : applySlopes(clamped, d.slopes.data() + first);
}

// A depthwise output through its activation's clamp, where it has one.
template <bool Clamped>
__attribute__((always_inline)) inline __m256 clampedIf(__m256 value, __m256 low, __m256 high) {
  if constexpr (Clamped) return _mm256_min_ps(_mm256_max_ps(value, low), high);
  return value;
}

// The three input rows of a depthwise window (a zero row where the window reaches past the
// top or bottom edge), each already at the group's first lane.
using WindowRows = const float* [3];

// One depthwise output of 8 channels from the window's columns [K0, K1] (those inside the
// input), the window's column 0 being `at` floats into each row; taps summed column by
// column onto the bias.
template <int K0, int K1>
__attribute__((always_inline)) inline __m256 depthwiseColumns(const WindowRows& rows, std::ptrdiff_t at,
                                                              std::ptrdiff_t c, const __m256 (&w)[9], __m256 bias) {
  __m256 acc = bias;
#pragma GCC unroll 3
  for (int kx = K0; kx <= K1; ++kx) {
    const std::ptrdiff_t column = at + kx * c;
    acc = _mm256_fmadd_ps(_mm256_loadu_ps(rows[0] + column), w[kx], acc);
    acc = _mm256_fmadd_ps(_mm256_loadu_ps(rows[1] + column), w[3 + kx], acc);
    acc = _mm256_fmadd_ps(_mm256_loadu_ps(rows[2] + column), w[6 + kx], acc);
  }
  return acc;
}

// Four neighbouring outputs at once, each input column loaded once for the three windows
// that take it; each output's taps in the same order as depthwiseColumns'.
template <bool Clamped>
__attribute__((always_inline)) inline void depthwiseWindows4(const WindowRows& rows, std::size_t at, std::size_t c,
                                                             const __m256 (&w)[9], __m256 bias, __m256 low,
                                                             __m256 high, float* out, std::size_t outStride) {
  __m256 acc[4] = {bias, bias, bias, bias};
#pragma GCC unroll 6
  for (int column = 0; column < 6; ++column) {
    const std::size_t at_ = at + static_cast<std::size_t>(column) * c;
    const __m256 v0 = _mm256_loadu_ps(rows[0] + at_);
    const __m256 v1 = _mm256_loadu_ps(rows[1] + at_);
    const __m256 v2 = _mm256_loadu_ps(rows[2] + at_);
#pragma GCC unroll 4
    for (int p = 0; p < 4; ++p) {
      const int kx = column - p;
      if (kx < 0 || kx > 2) continue;
      acc[p] = _mm256_fmadd_ps(v0, w[kx], acc[p]);
      acc[p] = _mm256_fmadd_ps(v1, w[3 + kx], acc[p]);
      acc[p] = _mm256_fmadd_ps(v2, w[6 + kx], acc[p]);
    }
  }
#pragma GCC unroll 4
  for (int p = 0; p < 4; ++p) {
    _mm256_storeu_ps(out + static_cast<std::size_t>(p) * outStride, clampedIf<Clamped>(acc[p], low, high));
  }
}

// Lanes [0, count) of `value` (all 8 when count is 8 or more), in plain stores: a whole
// store running into the next pixel's channels, or a masked one, costs many times more on
// some cores.
__attribute__((always_inline)) inline void storeLanes(float* target, __m256 value, int count) {
  if (count >= kLanes) {
    _mm256_storeu_ps(target, value);
    return;
  }
  __m128 rest = _mm256_castps256_ps128(value);
  if (count >= 4) {
    _mm_storeu_ps(target, rest);
    rest = _mm256_extractf128_ps(value, 1);
    target += 4;
    count -= 4;
  }
  if (count >= 2) {
    _mm_storel_pi(reinterpret_cast<__m64*>(target), rest);
    rest = _mm_movehl_ps(rest, rest);
    target += 2;
    count -= 2;
  }
  if (count == 1) _mm_store_ss(target, rest);
}

// Row y of the depthwise step into `row` ([width][rowStride]), clamped by its activation.
// Taps are summed column by column onto the bias with FMA, as XNNPACK's kernels do; rows
// past the input's edges are the zero row, so the first and last rows take the same path
// as the others (a zero tap adds nothing). The last group's lanes past the channels read
// whatever follows (the buffers' slack covers the end) and hold garbage the 1 x 1 step
// never reads.
// A stride 2 depthwise step: the taps of the first and last columns checked against the
// input's edges. A strided block's shortcut, the input's 2 x 2 max pool, is each window's
// top left 2 x 2 (the step pads nothing before the input then): when `pooled` is given, its
// row y ([width][inChannels]) is taken from the rows the windows read anyway.
template <bool Pooled, bool Clamped>
void stridedDepthwiseRow(const Chain& d, int y, float* row, float* pooled) {
  const int groups = d.rowStride / kLanes;
  const auto c = static_cast<std::size_t>(d.inChannels);
  const auto stride = static_cast<std::size_t>(d.rowStride);
  const __m256 low = _mm256_set1_ps(d.dwLow);
  const __m256 high = _mm256_set1_ps(d.dwHigh);
  const int iy0 = y * d.stride - d.padTop;
  // Columns whose three taps all lie inside the input: [xBegin, xEnd).
  const int xBegin = std::min(d.width, (d.padLeft + d.stride - 1) / d.stride);
  const int lastStart = d.inWidth - 3 + d.padLeft;  // the last window start inside, in padded columns
  const int xEnd = lastStart < 0 ? xBegin : std::max(xBegin, std::min(d.width, lastStart / d.stride + 1));
  const std::size_t rowFloats = static_cast<std::size_t>(d.inWidth) * c;
  const auto inputRow = [&](int iy) {
    return iy < 0 || iy >= d.inHeight ? d.zeroRow.data() : d.input + static_cast<std::size_t>(iy) * rowFloats;
  };
  const float* base[3] = {inputRow(iy0), inputRow(iy0 + 1), inputRow(iy0 + 2)};
  for (int g = 0; g < groups; ++g) {
    const std::size_t lane = static_cast<std::size_t>(g) * kLanes;
    const WindowRows rows = {base[0] + lane, base[1] + lane, base[2] + lane};
    __m256 w[9];
    for (int k = 0; k < 9; ++k) w[k] = _mm256_loadu_ps(d.dwWeights.data() + static_cast<std::size_t>(k) * stride + lane);
    const __m256 bias = _mm256_loadu_ps(d.dwBias.data() + lane);
    const int poolLanes = d.inChannels - static_cast<int>(lane);
    const auto pool = [&](int x) {
      const std::size_t at = 2 * static_cast<std::size_t>(x) * c;
      const __m256 top = _mm256_max_ps(_mm256_loadu_ps(rows[0] + at), _mm256_loadu_ps(rows[0] + at + c));
      const __m256 bottom = _mm256_max_ps(_mm256_loadu_ps(rows[1] + at), _mm256_loadu_ps(rows[1] + at + c));
      storeLanes(pooled + static_cast<std::size_t>(x) * c + lane, _mm256_max_ps(top, bottom), poolLanes);
    };
    const auto edgePixel = [&](int x) {
      const int ix0 = x * d.stride - d.padLeft;
      const int kx0 = std::max(0, -ix0);
      const int kx1 = std::min(3, d.inWidth - ix0);
      __m256 acc = bias;
      for (int kx = kx0; kx < kx1; ++kx) {
        for (int ky = 0; ky < 3; ++ky) {
          const float* in = rows[ky] + static_cast<std::size_t>(ix0 + kx) * c;
          acc = _mm256_fmadd_ps(_mm256_loadu_ps(in), w[ky * 3 + kx], acc);
        }
      }
      _mm256_storeu_ps(row + static_cast<std::size_t>(x) * stride + lane, clampedIf<Clamped>(acc, low, high));
      if constexpr (Pooled) pool(x);
    };
    for (int x = 0; x < xBegin; ++x) edgePixel(x);
    for (int x = xBegin; x < xEnd; ++x) {
      const auto at = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(x * d.stride - d.padLeft) * c);
      const __m256 acc = depthwiseColumns<0, 2>(rows, at, static_cast<std::ptrdiff_t>(c), w, bias);
      _mm256_storeu_ps(row + static_cast<std::size_t>(x) * stride + lane, clampedIf<Clamped>(acc, low, high));
      if constexpr (Pooled) pool(x);
    }
    for (int x = xEnd; x < d.width; ++x) edgePixel(x);
  }
}

template <bool Clamped>
void depthwiseRow(const Chain& d, int y, float* row) {
  const int groups = d.rowStride / kLanes;
  const auto c = static_cast<std::size_t>(d.inChannels);
  const auto cs = static_cast<std::ptrdiff_t>(c);
  const auto stride = static_cast<std::size_t>(d.rowStride);
  const __m256 low = _mm256_set1_ps(d.dwLow);
  const __m256 high = _mm256_set1_ps(d.dwHigh);
  const std::size_t rowFloats = static_cast<std::size_t>(d.width) * c;
  const float* middle = d.input + static_cast<std::size_t>(y) * rowFloats;
  const float* base[3] = {y > 0 ? middle - rowFloats : d.zeroRow.data(), middle,
                          y + 1 < d.height ? middle + rowFloats : d.zeroRow.data()};
  for (int g = 0; g < groups; ++g) {
    const std::size_t lane = static_cast<std::size_t>(g) * kLanes;
    const WindowRows rows = {base[0] + lane, base[1] + lane, base[2] + lane};
    __m256 w[9];
    for (int k = 0; k < 9; ++k) w[k] = _mm256_loadu_ps(d.dwWeights.data() + static_cast<std::size_t>(k) * stride + lane);
    const __m256 bias = _mm256_loadu_ps(d.dwBias.data() + lane);
    const auto store = [&](int x, __m256 acc) {
      _mm256_storeu_ps(row + static_cast<std::size_t>(x) * stride + lane, clampedIf<Clamped>(acc, low, high));
    };
    if (d.width == 1) {
      store(0, depthwiseColumns<1, 1>(rows, -cs, cs, w, bias));
      continue;
    }
    // The first and last columns: the window's outer column lies past the edge.
    store(0, depthwiseColumns<1, 2>(rows, -cs, cs, w, bias));
    int x = 1;
    for (; x + 4 < d.width; x += 4) {
      depthwiseWindows4<Clamped>(rows, static_cast<std::size_t>(x - 1) * c, c, w, bias, low, high,
                        row + static_cast<std::size_t>(x) * stride + lane, stride);
    }
    for (; x + 1 < d.width; ++x) store(x, depthwiseColumns<0, 2>(rows, (x - 1) * cs, cs, w, bias));
    store(d.width - 1, depthwiseColumns<0, 1>(rows, (d.width - 2) * cs, cs, w, bias));
  }
}

// Row y of the depthwise step whatever its stride, with the strided block's pool row when
// `pooled` is given.
template <bool Clamped>
void depthwiseRowAny(const Chain& d, int y, float* row, float* pooled) {
  if (d.stride == 1) {
    depthwiseRow<Clamped>(d, y, row);
  } else if (pooled == nullptr) {
    stridedDepthwiseRow<false, Clamped>(d, y, row, nullptr);
  } else {
    stridedDepthwiseRow<true, Clamped>(d, y, row, pooled);
  }
}

// How a part's outputs are finished: `plain` when all its groups are whole and nothing is
// added back to them, `whole` when all are whole and the residual covers them all, else
// `checked` (a short last group, or a residual that ends inside the part). The first two
// carry no per-group decisions between blocks.
enum class Finish { checked, plain, whole };

// Pixels [0, P) from `row` through the 1 x 1 step for output groups [group, group + G), the
// residual and the clamp. P x G accumulators, G weights and a broadcast fit the registers.
template <int G, int P, Finish F, bool Capped>
__attribute__((always_inline)) inline void pointwisePixels(const Chain& d, const float* row, const float* residual,
                                                           float* out, int group) {
  // The part's weights follow those of the parts before it, [inChannels][G x 8] each.
  const float* weights = d.pwWeights.data() + static_cast<std::size_t>(d.inChannels) * group * kLanes;
  constexpr std::size_t partLanes = static_cast<std::size_t>(G) * kLanes;
  __m256 acc[P][G];
#pragma GCC unroll 16
  for (int g = 0; g < G; ++g) {
    const __m256 b = _mm256_loadu_ps(d.pwBias.data() + static_cast<std::size_t>(group + g) * kLanes);
#pragma GCC unroll 16
    for (int p = 0; p < P; ++p) acc[p][g] = b;
  }
  const auto stride = static_cast<std::size_t>(d.rowStride);
  // Unrolled by 4: with the classifiers' 16 to 64 input channels the loop's own counting and
  // branching showed (1 to 2% of their time).
#pragma GCC unroll 4
  for (int ci = 0; ci < d.inChannels; ++ci) {
    const float* w = weights + static_cast<std::size_t>(ci) * partLanes;
    __m256 wv[G];
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) wv[g] = _mm256_loadu_ps(w + g * kLanes);
#pragma GCC unroll 16
    for (int p = 0; p < P; ++p) {
      const __m256 value = _mm256_broadcast_ss(row + static_cast<std::size_t>(p) * stride + ci);
#pragma GCC unroll 16
      for (int g = 0; g < G; ++g) acc[p][g] = _mm256_fmadd_ps(value, wv[g], acc[p][g]);
    }
  }
  const __m256 low = _mm256_set1_ps(d.low);
  const __m256 high = _mm256_set1_ps(d.high);
  if constexpr (F != Finish::checked) {
#pragma GCC unroll 16
    for (int p = 0; p < P; ++p) {
#pragma GCC unroll 16
      for (int g = 0; g < G; ++g) {
        const auto first = static_cast<std::size_t>((group + g) * kLanes);
        __m256 sum = acc[p][g];
        if constexpr (F == Finish::whole) {
          sum = _mm256_add_ps(sum, _mm256_loadu_ps(residual + static_cast<std::size_t>(p) * d.inChannels + first));
        }
        _mm256_storeu_ps(out + static_cast<std::size_t>(p) * d.outChannels + first, finished<Capped>(d, sum, low, high, first));
      }
    }
    return;
  }
  // A short last group stores only its own lanes.
#pragma GCC unroll 16
  for (int p = 0; p < P; ++p) {
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      const int first = (group + g) * kLanes;
      const int residualLanes = d.residual ? d.inChannels - first : 0;
      const int outLanes = d.outChannels - first;
      __m256 sum = acc[p][g];
      if (residualLanes >= kLanes) {
        sum = _mm256_add_ps(sum, _mm256_loadu_ps(residual + static_cast<std::size_t>(p) * d.inChannels + first));
      } else if (residualLanes > 0) {
        // Channels past the residual's are the PAD's zeros.
        const __m256 part = _mm256_loadu_ps(residual + static_cast<std::size_t>(p) * d.inChannels + first);
        sum = _mm256_add_ps(sum, _mm256_and_ps(part, _mm256_castsi256_ps(laneMask(residualLanes))));
      }
      storeLanes(out + static_cast<std::size_t>(p) * d.outChannels + first,
                 finished<Capped>(d, sum, low, high, static_cast<std::size_t>(first)), outLanes);
    }
  }
}

// The `pixels` pixels of a band of rows (contiguous in the row buffer, the residual and the
// output), P at a time, then those left over P / 2 at a time, and so on: a pixel alone keeps
// too few sums going to hide the multiply-add's latency (small grids leave several over).
template <int G, int P, Finish F, bool Capped>
void pointwiseBandPart(const Chain& d, const float* row, const float* residual, float* out, int group, int pixels) {
  int x = 0;
  const auto stride = static_cast<std::size_t>(d.rowStride);
  for (; x + P <= pixels; x += P) {
    const auto at = static_cast<std::size_t>(x);
    pointwisePixels<G, P, F, Capped>(d, row + at * stride, residual + at * d.inChannels, out + at * d.outChannels, group);
  }
  if constexpr (P > 1) {
    if (x < pixels) {
      const auto at = static_cast<std::size_t>(x);
      pointwiseBandPart<G, P / 2, F, Capped>(d, row + at * stride, residual + at * d.inChannels,
                                              out + at * d.outChannels, group, pixels - x);
    }
  }
}

template <Finish F, bool Capped>
void pointwiseBandPart(const Chain& d, const float* row, const float* residual, float* out, int group, int count,
                       int pixels) {
  switch (count) {
    case 2: pointwiseBandPart<2, 6, F, Capped>(d, row, residual, out, group, pixels); break;
    case 3: pointwiseBandPart<3, 4, F, Capped>(d, row, residual, out, group, pixels); break;
    default: pointwiseBandPart<1, 12, F, Capped>(d, row, residual, out, group, pixels); break;
  }
}

template <Finish F>
void pointwiseBandPart(const Chain& d, const float* row, const float* residual, float* out, int group, int count,
                       int pixels) {
  if (d.high < std::numeric_limits<float>::infinity()) {
    pointwiseBandPart<F, true>(d, row, residual, out, group, count, pixels);
  } else {
    pointwiseBandPart<F, false>(d, row, residual, out, group, count, pixels);
  }
}

void pointwiseBandPart(const Chain& d, const float* row, const float* residual, float* out, int group, int count,
                       int pixels) {
  const int end = (group + count) * kLanes;
  const bool whole = end <= d.outChannels;
  const bool nothingAdded = !d.residual || d.inChannels <= group * kLanes;
  const Finish finish = !whole ? Finish::checked
                        : nothingAdded ? Finish::plain
                        : d.inChannels >= end ? Finish::whole
                                              : Finish::checked;
  switch (finish) {
    case Finish::plain: pointwiseBandPart<Finish::plain>(d, row, residual, out, group, count, pixels); break;
    case Finish::whole: pointwiseBandPart<Finish::whole>(d, row, residual, out, group, count, pixels); break;
    default: pointwiseBandPart<Finish::checked>(d, row, residual, out, group, count, pixels); break;
  }
}

// Output groups in parts of up to 3 (P x G accumulators, G weights and a broadcast within
// the sixteen registers; 4 groups as 2 + 2, since a part of one group has little work per
// load), but a short last group that would be left alone stays alone: the whole groups
// before it then finish without per-group checks (28 channels: 3 + 1 measured faster).
int partCount(int groups, int outChannels, int group) {
  int last = groups % 3 == 0 ? 3 : groups % 3;
  if (last == 1 && groups >= 4 && outChannels % kLanes == 0) last = 2;
  const int left = groups - group;
  return left == last ? last : left == last + 2 ? 2 : 3;
}

// The K partial sums of each output of a tail register added up: outputs [0, 8 / K) in the
// low lanes.
template <int K>
__attribute__((always_inline)) inline __m128 tailSums(__m256 acc) {
  const __m256 pairs = _mm256_hadd_ps(acc, acc);  // each half: its pair sums, twice
  if constexpr (K == 2) {
    return _mm_castpd_ps(_mm_unpacklo_pd(_mm_castps_pd(_mm256_castps256_ps128(pairs)),
                                         _mm_castps_pd(_mm256_extractf128_ps(pairs, 1))));
  }
  const __m256 quads = _mm256_hadd_ps(pairs, pairs);
  return _mm_unpacklo_ps(_mm256_castps256_ps128(quads), _mm256_extractf128_ps(quads, 1));
}

// Pixels [0, P) through the 1 x 1 step for the last T (2 or 4) output channels: a group of 8
// would leave most of its lanes empty, so each register takes K = 8 / T input channels of
// the T outputs at once (half or a quarter of the multiply-adds), their partial sums added
// up at the end, then the bias, the residual, the clamp and a folded PRELU.
template <int T, int P, bool Capped>
__attribute__((always_inline)) inline void pointwiseTailPixels(const Chain& d, const float* row, const float* residual,
                                                               float* out) {
  constexpr int K = kLanes / T;
  __m256 acc[P];
#pragma GCC unroll 16
  for (int p = 0; p < P; ++p) acc[p] = _mm256_setzero_ps();
  const auto stride = static_cast<std::size_t>(d.rowStride);
  const int steps = d.inChannels / K;
  for (int step = 0; step < steps; ++step) {
    const __m256 w = _mm256_loadu_ps(d.tailWeights.data() + static_cast<std::size_t>(step) * kLanes);
#pragma GCC unroll 16
    for (int p = 0; p < P; ++p) {
      const float* x = row + static_cast<std::size_t>(p) * stride + static_cast<std::size_t>(step) * K;
      __m256 value;
      if constexpr (K == 2) {
        value = _mm256_castpd_ps(_mm256_broadcast_sd(reinterpret_cast<const double*>(x)));
      } else {
        value = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(x));
      }
      acc[p] = _mm256_fmadd_ps(value, w, acc[p]);
    }
  }
  const auto first = static_cast<std::size_t>(d.outChannels - T);
  const __m128 bias = _mm_loadu_ps(d.pwBias.data() + first);  // the bias has a whole group's lanes there
  const __m128 low = _mm_set1_ps(d.low);
  const __m128 high = _mm_set1_ps(d.high);
  // The residual covers all T channels or none (the chain is built so).
  const bool added = d.residual && d.inChannels >= d.outChannels;
#pragma GCC unroll 16
  for (int p = 0; p < P; ++p) {
    __m128 sum = _mm_add_ps(tailSums<K>(acc[p]), bias);
    const float* back = residual + static_cast<std::size_t>(p) * d.inChannels + first;
    if (added) {
      sum = _mm_add_ps(sum, T == 4 ? _mm_loadu_ps(back) : _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(back))));
    }
    sum = _mm_max_ps(sum, low);
    if constexpr (Capped) sum = _mm_min_ps(sum, high);
    if (!d.slopes.empty()) {
      sum = _mm_blendv_ps(sum, _mm_mul_ps(sum, _mm_loadu_ps(d.slopes.data() + first)), sum);
    }
    float* to = out + static_cast<std::size_t>(p) * d.outChannels + first;
    if constexpr (T == 4) {
      _mm_storeu_ps(to, sum);
    } else {
      _mm_storel_pi(reinterpret_cast<__m64*>(to), sum);
    }
  }
}

// P = 12 accumulators, with the weights and a broadcast, within the sixteen registers; what
// is left over as in pointwiseBandPart.
template <int T, bool Capped, int P = 12>
void pointwiseTail(const Chain& d, const float* row, const float* residual, float* out, int pixels) {
  const auto stride = static_cast<std::size_t>(d.rowStride);
  int x = 0;
  for (; x + P <= pixels; x += P) {
    const auto at = static_cast<std::size_t>(x);
    pointwiseTailPixels<T, P, Capped>(d, row + at * stride, residual + at * d.inChannels, out + at * d.outChannels);
  }
  if constexpr (P > 1) {
    if (x < pixels) {
      const auto at = static_cast<std::size_t>(x);
      pointwiseTail<T, Capped, P / 2>(d, row + at * stride, residual + at * d.inChannels, out + at * d.outChannels,
                                      pixels - x);
    }
  }
}

// The groups of 8 a band's 1 x 1 step runs part by part: all of them, or those before a
// tail taken on its own.
int bodyGroups(const Chain& d) { return (d.tailLanes > 0 ? d.outChannels - d.tailLanes : roundUp(d.outChannels)) / kLanes; }

void pointwiseBand(const Chain& d, const float* row, const float* residual, float* out, int pixels) {
  const int groups = bodyGroups(d);
  const int bodyChannels = d.tailLanes > 0 ? groups * kLanes : d.outChannels;
  for (int group = 0; group < groups;) {
    const int count = partCount(groups, bodyChannels, group);
    pointwiseBandPart(d, row, residual, out, group, count, pixels);
    group += count;
  }
  if (d.tailLanes == 0) return;
  const bool capped = d.high < std::numeric_limits<float>::infinity();
  if (d.tailLanes == 4) {
    capped ? pointwiseTail<4, true>(d, row, residual, out, pixels) : pointwiseTail<4, false>(d, row, residual, out, pixels);
  } else {
    capped ? pointwiseTail<2, true>(d, row, residual, out, pixels) : pointwiseTail<2, false>(d, row, residual, out, pixels);
  }
}

// Whether the last output channels go through the tail loop: 2 or 4 of them past the whole
// groups, input channels in whole steps of K, and a residual under all of them or none.
int tailLanesFor(int inChannels, int outChannels, bool residual) {
  const int tail = outChannels % kLanes;
  if (tail != 2 && tail != 4) return 0;
  if (inChannels % (kLanes / tail) != 0) return 0;
  if (residual && inChannels > outChannels - tail && inChannels < outChannels) return 0;
  return tail;
}

#pragma GCC pop_options

class PointwiseChain : public Kernel {
 public:
  PointwiseChain(Chain chain, pthreadpool_t threadpool) : _chain(std::move(chain)), _threadpool(threadpool) {
    _tasks = _threadpool == nullptr ? 1 : static_cast<int>(pthreadpool_get_threads_count(_threadpool));
    _tasks = std::clamp(_tasks, 1, _chain.height);
    // Narrow grids run several rows per 1 x 1 pass, so that each weight loaded serves
    // enough pixels.
    _bandRows = std::clamp((kBandPixels + _chain.width - 1) / _chain.width, 1, _chain.height);
    if (_chain.pooledResidual) _pooled.assign(static_cast<std::size_t>(_tasks) * pooledPerTask(), 0.0F);
    if (_chain.depthwise) {
      _rows.assign(static_cast<std::size_t>(_tasks) * static_cast<std::size_t>(_bandRows) *
                       static_cast<std::size_t>(_chain.width) * static_cast<std::size_t>(_chain.rowStride) + kLanes,
                   0.0F);
    }
  }

  void run() override {
    if (_tasks == 1) {
      runRows(0);
      return;
    }
    pthreadpool_parallelize_1d(
        _threadpool, [](void* self, std::size_t task) { static_cast<PointwiseChain*>(self)->runRows(task); }, this,
        static_cast<std::size_t>(_tasks), 0);
  }

 private:
  void runRows(std::size_t task) {
    const Chain& d = _chain;
    const auto inRow = static_cast<std::size_t>(d.inWidth) * static_cast<std::size_t>(d.inChannels);
    const auto outRow = static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.outChannels);
    const auto bufferRow = static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.rowStride);
    float* rows = d.depthwise ? _rows.data() + task * static_cast<std::size_t>(_bandRows) * bufferRow : nullptr;
    const auto tasks = static_cast<std::size_t>(_tasks);
    const int begin = static_cast<int>(task * static_cast<std::size_t>(d.height) / tasks);
    const int end = static_cast<int>((task + 1) * static_cast<std::size_t>(d.height) / tasks);
    // Added back: the input itself when the grid does not stride (its rows follow the
    // output's), else its max pool, made by the strided depthwise step.
    const std::size_t pooledRow = static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.inChannels);
    float* pooled = d.pooledResidual ? _pooled.data() + task * pooledPerTask() : nullptr;
    for (int y = begin; y < end; y += _bandRows) {
      const int bandEnd = std::min(y + _bandRows, end);
      if (d.depthwise) {
        for (int r = y; r < bandEnd; ++r) {
          float* row = rows + static_cast<std::size_t>(r - y) * bufferRow;
          float* pooledOut = pooled != nullptr ? pooled + static_cast<std::size_t>(r - y) * pooledRow : nullptr;
          if (d.dwClamped) {
            depthwiseRowAny<true>(d, r, row, pooledOut);
          } else {
            depthwiseRowAny<false>(d, r, row, pooledOut);
          }
        }
      }
      const float* in = d.input + static_cast<std::size_t>(y) * inRow;
      pointwiseBand(d, d.depthwise ? rows : in, pooled != nullptr ? pooled : in,
                    d.output + static_cast<std::size_t>(y) * outRow, (bandEnd - y) * d.width);
    }
  }

  // A task's band of pooled rows, and slack after it: the residual's 8-lane loads of a short
  // last group reach past the band's end, and must not reach into the next task's.
  std::size_t pooledPerTask() const {
    return static_cast<std::size_t>(_bandRows) * static_cast<std::size_t>(_chain.width) *
               static_cast<std::size_t>(_chain.inChannels) + kLanes;
  }

  Chain _chain;
  pthreadpool_t _threadpool;
  int _tasks = 1;
  int _bandRows = 1;
  std::vector<float> _rows;
  std::vector<float> _pooled;
};

// The clamp of two activations one after the other.
std::pair<float, float> combined(std::pair<float, float> first, std::pair<float, float> then) {
  return {std::max(first.first, then.first), std::min(first.second, then.second)};
}

// What the operators from `first` on are, when they form a chain.
struct ChainMatch {
  const GraphOp* dw = nullptr;
  const GraphOp* pool = nullptr;  // the strided block's max pool of the input, when added back
  const GraphOp* pw = nullptr;
  const GraphOp* prelu = nullptr;  // applied as the output is stored
  int input = -1;
  int output = -1;
  bool residual = false;
  std::pair<float, float> range;
  std::size_t length = 0;
};

std::optional<ChainMatch> matchChain(const Graph& graph, std::size_t first, bool withPool = true) {
  static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (!supported) return std::nullopt;
  const auto tensor = [&](int index) -> const GraphTensor& { return graph.tensors[static_cast<std::size_t>(index)]; };
  const auto constant = [&](int index) { return index >= 0 && tensor(index).isConstant; };
  const auto optionalConstant = [&](const GraphOp& op, std::size_t i) {
    return op.inputs.size() <= i || op.inputs[i] < 0 || constant(op.inputs[i]);
  };
  const auto at = [&](std::size_t i) -> const GraphOp* { return i < graph.ops.size() ? &graph.ops[i] : nullptr; };
  // `value` flows only into operator `i`, which is the next one of the chain.
  const auto onlyInto = [&](int value, std::size_t i) { return otherReaders(graph, value, i) == 0; };

  ChainMatch m;
  std::size_t i = first;
  const GraphOp* dw = at(i);
  if (dw == nullptr) return std::nullopt;
  if (dw->kind == OpKind::depthwiseConv2d) {
    const Shape& filter = tensor(dw->inputs[1]).info.shape;
    const Shape& in = tensor(dw->inputs[0]).info.shape;
    // Stride 1 with SAME padding (the rows' fast path), or stride 2 with either.
    const bool plain = dw->strideH == 1 && dw->strideW == 1 && dw->padding == Padding::same;
    const bool strided = dw->strideH == 2 && dw->strideW == 2;
    if (!(plain || strided) || dw->dilationH != 1 || dw->dilationW != 1 || filter != Shape{1, 3, 3, in[3]} ||
        !constant(dw->inputs[1]) || !optionalConstant(*dw, 2) || constant(dw->inputs[0])) {
      return std::nullopt;
    }
    m.dw = dw;
    ++i;
  }
  // A strided block's shortcut: the input's 2 x 2 max pool, exactly halving it, right after
  // the depthwise step or after the 1 x 1 step.
  const auto takePool = [&] {
    const GraphOp* pool = at(i);
    const bool strided = m.dw != nullptr && m.dw->strideH == 2;
    if (!withPool || !strided || m.pool != nullptr || pool == nullptr || pool->kind != OpKind::maxPool2d ||
        pool->inputs[0] != m.dw->inputs[0] || pool->filterH != 2 || pool->filterW != 2 || pool->strideH != 2 ||
        pool->strideW != 2 || pool->activation != Activation::none) {
      return;
    }
    const Shape& in = tensor(m.dw->inputs[0]).info.shape;
    const Shape& pooled = tensor(pool->outputs[0]).info.shape;
    if (in.size() == 4 && pooled.size() == 4 && in[1] == 2 * pooled[1] && in[2] == 2 * pooled[2]) {
      m.pool = pool;
      ++i;
    }
  };
  takePool();
  const GraphOp* pw = at(i);
  if (pw == nullptr || pw->kind != OpKind::conv2d || pw->strideH != 1 || pw->strideW != 1) return std::nullopt;
  const Shape& pwFilter = tensor(pw->inputs[1]).info.shape;
  if (pwFilter.size() != 4 || pwFilter[1] != 1 || pwFilter[2] != 1 || !constant(pw->inputs[1]) ||
      !optionalConstant(*pw, 2)) {
    return std::nullopt;
  }
  m.pw = pw;
  m.input = m.dw != nullptr ? m.dw->inputs[0] : pw->inputs[0];
  if (constant(m.input)) return std::nullopt;
  if (m.dw != nullptr && (pw->inputs[0] != m.dw->outputs[0] || !onlyInto(m.dw->outputs[0], i))) return std::nullopt;
  const Shape& in = tensor(m.input).info.shape;
  const Shape& grid = tensor(pw->inputs[0]).info.shape;  // the 1 x 1 step's rows and columns
  if (in.size() != 4 || in[0] != 1 || pwFilter[3] != in[3] || grid.size() != 4) return std::nullopt;
  int value = pw->outputs[0];
  ++i;
  takePool();

  // The residual: the chain's input (or its max pool) added back, directly or through a PAD
  // of its channels.
  m.range = activationRange(pw->activation);
  const int shortcut = m.pool != nullptr ? m.pool->outputs[0] : m.input;
  std::size_t next = i;
  int padded = -1;
  if (const GraphOp* pad = at(next); pad != nullptr && pad->kind == OpKind::pad && pad->inputs[0] == shortcut &&
                                     (m.pool == nullptr || onlyInto(shortcut, next))) {
    const auto& paddings = tensor(pad->inputs[1]).ints;
    bool channelsOnly = paddings.size() == 8 && paddings[6] == 0;
    for (std::size_t k = 0; k < 6; ++k) channelsOnly = channelsOnly && paddings[k] == 0;
    if (channelsOnly) {
      padded = pad->outputs[0];
      ++next;
    }
  }
  if (const GraphOp* add = at(next); add != nullptr && add->kind == OpKind::add && pw->activation == Activation::none) {
    const int other = add->inputs[0] == value ? add->inputs[1] : add->inputs[1] == value ? add->inputs[0] : -2;
    const bool direct = other == shortcut && padded < 0 && tensor(shortcut).info.shape == tensor(value).info.shape &&
                        (m.pool == nullptr || onlyInto(shortcut, next));
    const bool throughPad = padded >= 0 && other == padded && onlyInto(padded, next) &&
                            tensor(padded).info.shape == tensor(value).info.shape;
    if ((direct || throughPad) && onlyInto(value, next) && tensor(add->outputs[0]).info.shape == tensor(value).info.shape) {
      m.residual = true;
      m.range = activationRange(add->activation);
      value = add->outputs[0];
      i = next + 1;
    }
  }
  if (const GraphOp* relu = at(i);
      relu != nullptr && (relu->kind == OpKind::relu || relu->kind == OpKind::relu6) && relu->inputs[0] == value &&
      onlyInto(value, i)) {
    m.range = combined(m.range, activationRange(relu->kind == OpKind::relu ? Activation::relu : Activation::relu6));
    value = relu->outputs[0];
    ++i;
  }
  if (foldablePrelu(graph, i, value)) {
    m.prelu = &graph.ops[i];
    value = m.prelu->outputs[0];
    ++i;
  }
  // A pool nothing adds back is not this chain's: the chain without it, then.
  if (m.pool != nullptr && !m.residual) return matchChain(graph, first, false);
  if (tensor(value).info.shape != Shape{1, grid[1], grid[2], pwFilter[0]}) return std::nullopt;
  if (m.residual && pwFilter[0] < in[3]) return std::nullopt;
  m.output = value;
  m.length = i - first;
  return m;
}

}  // namespace

std::size_t pointwiseChainLength(const Graph& graph, std::size_t first) {
  const auto match = matchChain(graph, first);
  return match ? match->length : 0;
}

std::unique_ptr<Kernel> createPointwiseChain(const Graph& graph, std::size_t first,
                                             const std::vector<const float*>& readable,
                                             const std::vector<float*>& writable, pthreadpool_t threadpool) {
  const auto match = matchChain(graph, first);
  if (!match) return nullptr;
  const ChainMatch& m = *match;
  const Shape& in = graph.tensors[static_cast<std::size_t>(m.input)].info.shape;
  const Shape& grid = graph.tensors[static_cast<std::size_t>(m.pw->inputs[0])].info.shape;
  Chain chain;
  chain.height = grid[1];
  chain.width = grid[2];
  chain.inHeight = in[1];
  chain.inWidth = in[2];
  if (m.dw != nullptr && m.dw->strideH == 2) {
    chain.stride = 2;
    if (m.dw->padding == Padding::same) {
      chain.padTop = std::max((chain.height - 1) * 2 + 3 - chain.inHeight, 0) / 2;
      chain.padLeft = std::max((chain.width - 1) * 2 + 3 - chain.inWidth, 0) / 2;
    }
  }
  // The shortcut's pool is read off the depthwise windows, which must start at the input's
  // first row and column (so they do for a pool that exactly halves the input).
  if (m.pool != nullptr && (chain.padTop != 0 || chain.padLeft != 0)) return nullptr;
  chain.inChannels = in[3];
  chain.outChannels = graph.tensors[static_cast<std::size_t>(m.pw->inputs[1])].info.shape[0];
  chain.depthwise = m.dw != nullptr;
  chain.residual = m.residual;
  chain.pooledResidual = m.pool != nullptr;
  chain.rowStride = chain.depthwise ? roundUp(chain.inChannels) : chain.inChannels;
  chain.input = readable[static_cast<std::size_t>(m.input)];
  chain.output = writable[static_cast<std::size_t>(m.output)];
  // Rows are written while later rows still read the input.
  if (chain.input == nullptr || chain.output == nullptr || chain.output == chain.input) return nullptr;
  const auto inC = static_cast<std::size_t>(chain.inChannels);
  const auto stride = static_cast<std::size_t>(chain.rowStride);
  if (m.dw != nullptr) {
    const float* weights = readable[static_cast<std::size_t>(m.dw->inputs[1])];
    chain.dwWeights.assign(9 * stride, 0.0F);
    chain.dwBias.assign(stride, 0.0F);
    for (std::size_t k = 0; k < 9; ++k) {
      std::copy_n(weights + k * inC, inC, chain.dwWeights.begin() + static_cast<std::ptrdiff_t>(k * stride));
    }
    if (m.dw->inputs.size() > 2 && m.dw->inputs[2] >= 0) {
      std::copy_n(readable[static_cast<std::size_t>(m.dw->inputs[2])], inC, chain.dwBias.begin());
    }
    std::tie(chain.dwLow, chain.dwHigh) = activationRange(m.dw->activation);
    chain.dwClamped = m.dw->activation != Activation::none;
    chain.zeroRow.assign(static_cast<std::size_t>(chain.inWidth) * inC + kLanes, 0.0F);
  }
  const auto outC = static_cast<std::size_t>(chain.outChannels);
  const auto outPadded = static_cast<std::size_t>(roundUp(chain.outChannels));
  const float* weights = readable[static_cast<std::size_t>(m.pw->inputs[1])];
  chain.pwWeights.assign(inC * outPadded, 0.0F);
  chain.tailLanes = tailLanesFor(chain.inChannels, chain.outChannels, chain.residual);
  const int groups = bodyGroups(chain);
  const int bodyChannels = chain.tailLanes > 0 ? groups * kLanes : chain.outChannels;
  for (int group = 0; group < groups;) {
    const int count = partCount(groups, bodyChannels, group);
    float* part = chain.pwWeights.data() + inC * static_cast<std::size_t>(group) * kLanes;
    const std::size_t lanes = static_cast<std::size_t>(count) * kLanes;
    for (std::size_t lane = 0; lane < lanes; ++lane) {
      const std::size_t co = static_cast<std::size_t>(group) * kLanes + lane;
      if (co >= outC) break;
      for (std::size_t ci = 0; ci < inC; ++ci) part[ci * lanes + lane] = weights[co * inC + ci];
    }
    group += count;
  }
  if (chain.tailLanes > 0) {
    const auto tail = static_cast<std::size_t>(chain.tailLanes);
    const std::size_t k = kLanes / tail;
    const std::size_t first = outC - tail;
    chain.tailWeights.assign(inC / k * kLanes, 0.0F);
    for (std::size_t ci = 0; ci < inC; ++ci) {
      for (std::size_t t = 0; t < tail; ++t) {
        chain.tailWeights[ci / k * kLanes + t * k + ci % k] = weights[(first + t) * inC + ci];
      }
    }
  }
  chain.pwBias.assign(outPadded, 0.0F);
  if (m.pw->inputs.size() > 2 && m.pw->inputs[2] >= 0) {
    std::copy_n(readable[static_cast<std::size_t>(m.pw->inputs[2])], outC, chain.pwBias.begin());
  }
  std::tie(chain.low, chain.high) = m.range;
  if (m.prelu != nullptr) {
    chain.slopes = preluSlopes(graph, *m.prelu);
    chain.slopes.resize(outPadded, 0.0F);
  }
  return std::make_unique<PointwiseChain>(std::move(chain), threadpool);
}

#else

std::size_t pointwiseChainLength(const Graph&, std::size_t) { return 0; }

std::unique_ptr<Kernel> createPointwiseChain(const Graph&, std::size_t, const std::vector<const float*>&,
                                             const std::vector<float*>&, pthreadpool_t) {
  return nullptr;
}

#endif

}  // namespace ekyc_sdk::runtime
