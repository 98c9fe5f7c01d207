#include "ekyc_sdk/runtime/kernels/fused_block.h"

#include "ekyc_sdk/runtime/kernels/activation.h"
#include "ekyc_sdk/runtime/kernels/fused_block_rows.h"
#include "ekyc_sdk/runtime/kernels/graph_readers.h"

#include <algorithm>
#include <optional>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define EKYC_FUSED_BLOCK_AVX2 1
#endif

// pthreadpool hands work to its threads through code ThreadSanitizer does not see; the
// kernel tells it about that hand-over (and the one back) itself.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define EKYC_HAND_OVER(address) __tsan_release(address)
#define EKYC_TAKE_OVER(address) __tsan_acquire(address)
#else
#define EKYC_HAND_OVER(address) static_cast<void>(address)
#define EKYC_TAKE_OVER(address) static_cast<void>(address)
#endif

namespace ekyc_sdk::runtime {

using fused_block::BlockData;
using fused_block::BlockShape;
using fused_block::RowLoops;

#ifdef EKYC_FUSED_BLOCK_AVX2
// The row loops are built for AVX2 with FMA (lambdas included); the factory below only
// builds the kernel on a CPU that has both.
#pragma GCC push_options
#pragma GCC target("avx2,fma")
namespace {

constexpr int kLanes = 8;

// One output row of the depthwise step into `row` ([width][channels]). The border
// pixels skip the taps outside the image; the others take all nine. Taps are summed
// column by column onto the bias with FMA, as XNNPACK's depthwise kernels do, so the
// block gives the same floats as the three operators run apart on XNNPACK.
__attribute__((target("avx2,fma"))) void depthwiseRow(const BlockData& d, int y, float* row) {
  const BlockShape& s = d.shape;
  const int groups = s.channels / kLanes;
  const auto c = static_cast<std::size_t>(s.channels);
  const int y0 = std::max(y - 1, 0);
  const int y1 = std::min(y + 1, s.height - 1);
  const float* weights = d.depthwise.data();
  const float* bias = d.depthwiseBias.data();
  const float* input = d.input;
  const auto pixel = [&](int x, int x0, int x1) {
    for (int g = 0; g < groups; ++g) {
      __m256 acc = _mm256_loadu_ps(bias + g * kLanes);
      for (int ix = x0; ix <= x1; ++ix) {
        for (int iy = y0; iy <= y1; ++iy) {
          const float* in = input + (static_cast<std::size_t>(iy) * s.width + ix) * c + g * kLanes;
          const float* w = weights + static_cast<std::size_t>((iy - y + 1) * 3 + (ix - x + 1)) * c + g * kLanes;
          acc = _mm256_fmadd_ps(_mm256_loadu_ps(in), _mm256_loadu_ps(w), acc);
        }
      }
      _mm256_storeu_ps(row + static_cast<std::size_t>(x) * c + g * kLanes, acc);
    }
  };
  pixel(0, 0, std::min(1, s.width - 1));
  if (y0 == y - 1 && y1 == y + 1) {
    // Interior rows: per group of 8 channels the nine weights stay in registers while
    // the row goes by.
    const std::size_t rowStride = static_cast<std::size_t>(s.width) * c;
    for (int g = 0; g < groups; ++g) {
      const std::size_t lane = static_cast<std::size_t>(g) * kLanes;
      __m256 w[9];
#pragma GCC unroll 9
      for (int k = 0; k < 9; ++k) w[k] = _mm256_loadu_ps(weights + static_cast<std::size_t>(k) * c + lane);
      const __m256 b = _mm256_loadu_ps(bias + lane);
      const float* top = input + static_cast<std::size_t>(y - 1) * rowStride + lane;
      for (int x = 1; x + 1 < s.width; ++x) {
        const float* in = top + static_cast<std::size_t>(x - 1) * c;
        __m256 acc = b;
#pragma GCC unroll 3
        for (int kx = 0; kx < 3; ++kx) {
          const float* r = in + static_cast<std::size_t>(kx) * c;
          acc = _mm256_fmadd_ps(_mm256_loadu_ps(r), w[kx], acc);
          acc = _mm256_fmadd_ps(_mm256_loadu_ps(r + rowStride), w[3 + kx], acc);
          acc = _mm256_fmadd_ps(_mm256_loadu_ps(r + 2 * rowStride), w[6 + kx], acc);
        }
        _mm256_storeu_ps(row + static_cast<std::size_t>(x) * c + lane, acc);
      }
    }
  } else {
    for (int x = 1; x + 1 < s.width; ++x) pixel(x, x - 1, x + 1);
  }
  if (s.width > 1) pixel(s.width - 1, s.width - 2, s.width - 1);
}

// Pixels [x, x + P) of one row through the 1 x 1 step, the residual and the clamp, for
// Groups output channel groups of 8 from firstGroup on. P x Groups accumulators, the
// Groups weights and one broadcast stay within the sixteen vector registers.
template <int Groups, int P>
__attribute__((target("avx2,fma"), always_inline)) inline void pointwisePixels(
    const float* __restrict row, const float* __restrict weights, const float* __restrict bias,
    const float* residual, float* out, int channels, int outChannels, __m256 low, __m256 high) {
  __m256 acc[P][Groups];
#pragma GCC unroll 8
  for (int g = 0; g < Groups; ++g) {
    const __m256 b = _mm256_loadu_ps(bias + g * kLanes);
#pragma GCC unroll 8
    for (int p = 0; p < P; ++p) acc[p][g] = b;
  }
  for (int ci = 0; ci < channels; ++ci) {
    const float* w = weights + static_cast<std::size_t>(ci) * outChannels;
    __m256 wv[Groups];
#pragma GCC unroll 8
    for (int g = 0; g < Groups; ++g) wv[g] = _mm256_loadu_ps(w + g * kLanes);
#pragma GCC unroll 8
    for (int p = 0; p < P; ++p) {
      const __m256 value = _mm256_broadcast_ss(row + static_cast<std::size_t>(p) * channels + ci);
#pragma GCC unroll 8
      for (int g = 0; g < Groups; ++g) acc[p][g] = _mm256_fmadd_ps(value, wv[g], acc[p][g]);
    }
  }
#pragma GCC unroll 8
  for (int p = 0; p < P; ++p) {
    const std::size_t at = static_cast<std::size_t>(p) * outChannels;
#pragma GCC unroll 8
    for (int g = 0; g < Groups; ++g) {
      const __m256 sum = _mm256_add_ps(acc[p][g], _mm256_loadu_ps(residual + at + g * kLanes));
      _mm256_storeu_ps(out + at + g * kLanes, _mm256_min_ps(_mm256_max_ps(sum, low), high));
    }
  }
}

// The whole row for Groups channel groups from firstGroup on: P pixels a step, the rest
// one by one.
template <int Groups, int P>
__attribute__((target("avx2,fma"))) void pointwiseRowPart(const BlockData& d, const float* row, const float* residual,
                                                            float* out, int firstGroup) {
  const int channels = d.shape.channels;
  const int outChannels = d.shape.outChannels;
  const float* weights = d.pointwise.data() + firstGroup * kLanes;
  const float* bias = d.pointwiseBias.data() + firstGroup * kLanes;
  const __m256 low = _mm256_set1_ps(d.low);
  const __m256 high = _mm256_set1_ps(d.high);
  const std::size_t shift = static_cast<std::size_t>(firstGroup) * kLanes;
  int x = 0;
  for (; x + P <= d.shape.width; x += P) {
    const std::size_t at = static_cast<std::size_t>(x) * outChannels + shift;
    pointwisePixels<Groups, P>(row + static_cast<std::size_t>(x) * channels, weights, bias, residual + at, out + at,
                               channels, outChannels, low, high);
  }
  for (; x < d.shape.width; ++x) {
    const std::size_t at = static_cast<std::size_t>(x) * outChannels + shift;
    pointwisePixels<Groups, 1>(row + static_cast<std::size_t>(x) * channels, weights, bias, residual + at, out + at,
                               channels, outChannels, low, high);
  }
}

__attribute__((target("avx2,fma"))) void pointwiseRow(const BlockData& d, const float* row, const float* residual,
                                                        float* out) {
  int group = 0;
  const int groups = d.shape.outChannels / kLanes;
  while (group < groups) {
    switch (std::min(groups - group, 4)) {
      case 4: pointwiseRowPart<4, 2>(d, row, residual, out, group); group += 4; break;
      case 3: pointwiseRowPart<3, 3>(d, row, residual, out, group); group += 3; break;
      case 2: pointwiseRowPart<2, 5>(d, row, residual, out, group); group += 2; break;
      default: pointwiseRowPart<1, 8>(d, row, residual, out, group); group += 1; break;
    }
  }
}

}  // namespace
#pragma GCC pop_options
#endif

namespace {

// The AVX2 loops where the CPU has AVX2 and FMA (none otherwise: there XNNPACK's three
// operators beat the portable loops without FMA); the portable loops on other targets, or
// wherever the caller asks for them.
std::optional<RowLoops> rowLoopsFor(FusedBlockPath path) {
  if (path == FusedBlockPath::portable) return fused_block::portableRowLoops();
#ifdef EKYC_FUSED_BLOCK_AVX2
  static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (!supported) return std::nullopt;
  return RowLoops{depthwiseRow, pointwiseRow};
#else
  return fused_block::portableRowLoops();
#endif
}

class FusedResidualBlock : public Kernel {
 public:
  FusedResidualBlock(BlockData data, RowLoops loops, pthreadpool_t threadpool)
      : _data(std::move(data)), _loops(loops), _threadpool(threadpool) {
    _tasks = _threadpool == nullptr ? 1 : static_cast<int>(pthreadpool_get_threads_count(_threadpool));
    _tasks = std::clamp(_tasks, 1, _data.shape.height);
    _rows.assign(static_cast<std::size_t>(_tasks) * static_cast<std::size_t>(_data.shape.width) *
                     static_cast<std::size_t>(_data.shape.channels),
                 0.0F);
  }

  void run() override {
    if (_tasks == 1) {
      runRows(0);
      return;
    }
    EKYC_HAND_OVER(this);
    pthreadpool_parallelize_1d(
        _threadpool,
        [](void* self, std::size_t task) {
          EKYC_TAKE_OVER(self);
          static_cast<FusedResidualBlock*>(self)->runRows(task);
          EKYC_HAND_OVER(self);
        },
        this, static_cast<std::size_t>(_tasks), 0);
    EKYC_TAKE_OVER(this);
  }

 private:
  // Task t takes its share of the rows with its own row buffer.
  void runRows(std::size_t task) {
    const BlockShape& s = _data.shape;
    const auto rowFloats = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.channels);
    const auto outRowFloats = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.outChannels);
    float* row = _rows.data() + task * rowFloats;
    const int begin = static_cast<int>(task * static_cast<std::size_t>(s.height) / static_cast<std::size_t>(_tasks));
    const int end = static_cast<int>((task + 1) * static_cast<std::size_t>(s.height) / static_cast<std::size_t>(_tasks));
    for (int y = begin; y < end; ++y) {
      _loops.depthwise(_data, y, row);
      const std::size_t at = static_cast<std::size_t>(y) * outRowFloats;
      _loops.pointwise(_data, row, _data.residual + at, _data.output + at);
    }
  }

  BlockData _data;
  RowLoops _loops;
  pthreadpool_t _threadpool;
  int _tasks = 1;
  std::vector<float> _rows;
};

bool isChannelCount(int channels) {
  return channels > 0 && channels % fused_block::kChannelStep == 0 && channels <= fused_block::kMaxChannels;
}

}  // namespace

std::unique_ptr<Kernel> createFusedResidualBlock(const Graph& graph, std::size_t first,
                                                 const std::vector<const float*>& readable,
                                                 const std::vector<float*>& writable, pthreadpool_t threadpool,
                                                 FusedBlockPath path) {
  const std::optional<RowLoops> loops = rowLoopsFor(path);
  if (!loops || first + kFusedBlockOps > graph.ops.size()) return nullptr;
  const GraphOp& dw = graph.ops[first];
  const GraphOp& pw = graph.ops[first + 1];
  const GraphOp& add = graph.ops[first + 2];
  const auto shapeOf = [&](int index) -> const Shape& { return graph.tensors[static_cast<std::size_t>(index)].info.shape; };
  const auto constant = [&](int index) { return index >= 0 && graph.tensors[static_cast<std::size_t>(index)].isConstant; };

  if (dw.kind != OpKind::depthwiseConv2d || pw.kind != OpKind::conv2d || add.kind != OpKind::add) return nullptr;
  if (dw.inputs.size() < 2 || pw.inputs.size() < 2 || add.inputs.size() != 2) return nullptr;
  if (dw.strideH != 1 || dw.strideW != 1 || dw.dilationH != 1 || dw.dilationW != 1 || dw.padding != Padding::same ||
      dw.activation != Activation::none) {
    return nullptr;
  }
  if (pw.strideH != 1 || pw.strideW != 1 || pw.activation != Activation::none) return nullptr;
  const int dwOut = dw.outputs[0];
  const int pwOut = pw.outputs[0];
  if (pw.inputs[0] != dwOut || (add.inputs[0] != pwOut && add.inputs[1] != pwOut)) return nullptr;
  const int residual = add.inputs[0] == pwOut ? add.inputs[1] : add.inputs[0];
  if (otherReaders(graph, dwOut, first + 1) != 0 || otherReaders(graph, pwOut, first + 2) != 0 || residual == pwOut) {
    return nullptr;
  }
  if (!constant(dw.inputs[1]) || !constant(pw.inputs[1]) || constant(dw.inputs[0]) || constant(residual)) return nullptr;
  if (dw.inputs.size() > 2 && dw.inputs[2] >= 0 && !constant(dw.inputs[2])) return nullptr;
  if (pw.inputs.size() > 2 && pw.inputs[2] >= 0 && !constant(pw.inputs[2])) return nullptr;

  const Shape& in = shapeOf(dw.inputs[0]);
  const Shape& dwFilter = shapeOf(dw.inputs[1]);
  const Shape& pwFilter = shapeOf(pw.inputs[1]);
  const Shape& out = shapeOf(add.outputs[0]);
  if (in.size() != 4 || in[0] != 1 || dwFilter != Shape{1, 3, 3, in[3]} || shapeOf(dwOut) != in) return nullptr;
  if (pwFilter.size() != 4 || pwFilter[1] != 1 || pwFilter[2] != 1 || pwFilter[3] != in[3]) return nullptr;
  if (out != Shape{1, in[1], in[2], pwFilter[0]} || shapeOf(residual) != out || shapeOf(pwOut) != out) return nullptr;
  if (!isChannelCount(in[3]) || !isChannelCount(pwFilter[0])) return nullptr;

  BlockData data;
  data.shape = {in[1], in[2], in[3], pwFilter[0]};
  const auto channels = static_cast<std::size_t>(in[3]);
  const auto outChannels = static_cast<std::size_t>(pwFilter[0]);
  data.input = readable[static_cast<std::size_t>(dw.inputs[0])];
  data.residual = readable[static_cast<std::size_t>(residual)];
  data.output = writable[static_cast<std::size_t>(add.outputs[0])];
  if (data.input == nullptr || data.residual == nullptr || data.output == nullptr) return nullptr;
  // Rows are written while later rows still read the input: the output needs a buffer of
  // its own (the three operators would each have had one).
  if (data.output == data.input || data.output == data.residual) return nullptr;
  const float* dwWeights = readable[static_cast<std::size_t>(dw.inputs[1])];
  data.depthwise.assign(dwWeights, dwWeights + 9 * channels);
  data.depthwiseBias.assign(channels, 0.0F);
  if (dw.inputs.size() > 2 && dw.inputs[2] >= 0) {
    const float* bias = readable[static_cast<std::size_t>(dw.inputs[2])];
    data.depthwiseBias.assign(bias, bias + channels);
  }
  const float* pwWeights = readable[static_cast<std::size_t>(pw.inputs[1])];
  data.pointwise.resize(channels * outChannels);
  for (std::size_t co = 0; co < outChannels; ++co) {
    for (std::size_t ci = 0; ci < channels; ++ci) data.pointwise[ci * outChannels + co] = pwWeights[co * channels + ci];
  }
  data.pointwiseBias.assign(outChannels, 0.0F);
  if (pw.inputs.size() > 2 && pw.inputs[2] >= 0) {
    const float* bias = readable[static_cast<std::size_t>(pw.inputs[2])];
    data.pointwiseBias.assign(bias, bias + outChannels);
  }
  std::tie(data.low, data.high) = activationRange(add.activation);
  return std::make_unique<FusedResidualBlock>(std::move(data), *loops, threadpool);
}

}  // namespace ekyc_sdk::runtime
