#include "ekyc_sdk/runtime/kernels/halving_pool.h"

#include "ekyc_sdk/runtime/kernels/activation.h"
#include "ekyc_sdk/runtime/kernels/graph_readers.h"

#include <algorithm>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define EKYC_HALVING_POOL 1
#endif

namespace ekyc_sdk::runtime {

#ifdef EKYC_HALVING_POOL
namespace {

constexpr int kLanes = 8;
constexpr std::size_t kMaxSteps = 4;  // steps after the pool, at most

// One step after the average: value * factor, value + term or value - term (per channel).
struct AffineStep {
  OpKind kind;
  std::vector<float> lanes;  // the constant for lanes 0..7 (the pixel's channels, then repeats)
  Activation activation;
};

struct HalvingPool {
  int outH = 0, outW = 0, channels = 0;
  const float* input = nullptr;
  float* output = nullptr;
  Activation poolActivation = Activation::none;
  std::vector<AffineStep> steps;
};

#pragma GCC push_options
#pragma GCC target("avx2")

// The quarter-sum's clamp and the steps, their constants and clamps held in registers for
// the whole image. `halves` repeats lanes 0..3 of each constant in both 128-bit halves.
template <int Steps>
struct StepRegisters {
  __m256 constant[Steps + 1];
  __m256 low[Steps + 1];
  __m256 high[Steps + 1];
  OpKind kinds[Steps + 1];

  StepRegisters(const HalvingPool& d, bool halves) {
    const auto [poolLow, poolHigh] = activationRange(d.poolActivation);
    low[0] = _mm256_set1_ps(poolLow);
    high[0] = _mm256_set1_ps(poolHigh);
    for (int s = 0; s < Steps; ++s) {
      const AffineStep& step = d.steps[static_cast<std::size_t>(s)];
      constant[s] = halves ? _mm256_broadcast_ps(reinterpret_cast<const __m128*>(step.lanes.data()))
                           : _mm256_loadu_ps(step.lanes.data());
      kinds[s] = step.kind;
      const auto [stepLow, stepHigh] = activationRange(step.activation);
      low[s + 1] = _mm256_set1_ps(stepLow);
      high[s + 1] = _mm256_set1_ps(stepHigh);
    }
  }

  // `sum` is the four input pixels' sum.
  __m256 apply(__m256 sum) const {
    __m256 value = _mm256_mul_ps(sum, _mm256_set1_ps(0.25F));
    value = _mm256_min_ps(_mm256_max_ps(value, low[0]), high[0]);
#pragma GCC unroll 4
    for (int s = 0; s < Steps; ++s) {
      value = kinds[s] == OpKind::mul   ? _mm256_mul_ps(value, constant[s])
              : kinds[s] == OpKind::add ? _mm256_add_ps(value, constant[s])
                                        : _mm256_sub_ps(value, constant[s]);
      value = _mm256_min_ps(_mm256_max_ps(value, low[s + 1]), high[s + 1]);
    }
    return value;
  }
};

// Each output pixel from 8 lanes of its two input pixels in each row: lanes [0, channels)
// are the pixel's, the rest spill into the next pixel's place and are written over by it
// (the last one's into the buffer's slack).
template <int Steps>
void runSteps(const HalvingPool& d) {
  const auto c = static_cast<std::size_t>(d.channels);
  const std::size_t inRow = 2 * static_cast<std::size_t>(d.outW) * c;
  const StepRegisters<Steps> steps(d, false);
  for (int oy = 0; oy < d.outH; ++oy) {
    const float* top = d.input + 2 * static_cast<std::size_t>(oy) * inRow;
    const float* bottom = top + inRow;
    float* out = d.output + static_cast<std::size_t>(oy) * d.outW * c;
    for (int ox = 0; ox < d.outW; ++ox) {
      const std::size_t at = 2 * static_cast<std::size_t>(ox) * c;
      const __m256 left = _mm256_add_ps(_mm256_loadu_ps(top + at), _mm256_loadu_ps(bottom + at));
      const __m256 right = _mm256_add_ps(_mm256_loadu_ps(top + at + c), _mm256_loadu_ps(bottom + at + c));
      _mm256_storeu_ps(out + static_cast<std::size_t>(ox) * c, steps.apply(_mm256_add_ps(left, right)));
    }
  }
}

// 4 floats at `p` in the lower half, 4 at `p + second` in the upper.
inline __m256 pair(const float* p, std::size_t second) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + second), 1);
}

// Up to 4 channels (an RGB image): two output pixels in each register, one per 128-bit half,
// so that each operation does two pixels' work. A pixel's 4th lane spills into the next
// pixel's place as above; the halves are stored in order, so the next pixel overwrites it.
template <int Steps>
void runNarrowSteps(const HalvingPool& d) {
  const auto c = static_cast<std::size_t>(d.channels);
  const std::size_t inRow = 2 * static_cast<std::size_t>(d.outW) * c;
  const StepRegisters<Steps> steps(d, true);
  for (int oy = 0; oy < d.outH; ++oy) {
    const float* top = d.input + 2 * static_cast<std::size_t>(oy) * inRow;
    const float* bottom = top + inRow;
    float* out = d.output + static_cast<std::size_t>(oy) * d.outW * c;
    for (int ox = 0; ox < d.outW; ox += 2) {
      const std::size_t at = 2 * static_cast<std::size_t>(ox) * c;
      // The last pixel of an odd row reads itself twice; its upper half is not stored.
      const std::size_t second = ox + 1 < d.outW ? 2 * c : 0;
      const __m256 left = _mm256_add_ps(pair(top + at, second), pair(bottom + at, second));
      const __m256 right = _mm256_add_ps(pair(top + at + c, second), pair(bottom + at + c, second));
      const __m256 value = steps.apply(_mm256_add_ps(left, right));
      float* to = out + static_cast<std::size_t>(ox) * c;
      _mm_storeu_ps(to, _mm256_castps256_ps128(value));
      if (second != 0) _mm_storeu_ps(to + c, _mm256_extractf128_ps(value, 1));
    }
  }
}

// Channels in whole groups of 8 (a feature map), each group as one register; no steps.
void runWide(const HalvingPool& d) {
  const auto c = static_cast<std::size_t>(d.channels);
  const std::size_t inRow = 2 * static_cast<std::size_t>(d.outW) * c;
  const StepRegisters<0> steps(d, false);
  for (int oy = 0; oy < d.outH; ++oy) {
    const float* top = d.input + 2 * static_cast<std::size_t>(oy) * inRow;
    const float* bottom = top + inRow;
    float* out = d.output + static_cast<std::size_t>(oy) * d.outW * c;
    for (std::size_t at = 0; at < inRow; at += 2 * c, out += c) {
      for (std::size_t k = 0; k < c; k += static_cast<std::size_t>(kLanes)) {
        const __m256 left = _mm256_add_ps(_mm256_loadu_ps(top + at + k), _mm256_loadu_ps(bottom + at + k));
        const __m256 right = _mm256_add_ps(_mm256_loadu_ps(top + at + c + k), _mm256_loadu_ps(bottom + at + c + k));
        _mm256_storeu_ps(out + k, steps.apply(_mm256_add_ps(left, right)));
      }
    }
  }
}

template <int Steps>
void runFor(const HalvingPool& d) {
  if (d.channels > kLanes) runWide(d);
  else if (d.channels <= 4) runNarrowSteps<Steps>(d);
  else runSteps<Steps>(d);
}

void run(const HalvingPool& d) {
  switch (d.steps.size()) {
    case 0: runFor<0>(d); break;
    case 1: runFor<1>(d); break;
    case 2: runFor<2>(d); break;
    case 3: runFor<3>(d); break;
    default: runFor<kMaxSteps>(d); break;
  }
}

#pragma GCC pop_options

class HalvingPoolKernel : public Kernel {
 public:
  explicit HalvingPoolKernel(HalvingPool pool) : _pool(std::move(pool)) {}
  void run() override { ekyc_sdk::runtime::run(_pool); }

 private:
  HalvingPool _pool;
};

const Shape& shapeOf(const Graph& graph, int index) { return graph.tensors[static_cast<std::size_t>(index)].info.shape; }

bool isHalvingAveragePool(const Graph& graph, const GraphOp& op) {
  if (op.kind != OpKind::averagePool2d || op.filterH != 2 || op.filterW != 2 || op.strideH != 2 || op.strideW != 2) {
    return false;
  }
  const Shape& in = shapeOf(graph, op.inputs[0]);
  const Shape& out = shapeOf(graph, op.outputs[0]);
  return in.size() == 4 && out.size() == 4 && in[0] == 1 && (in[3] <= kLanes || in[3] % kLanes == 0) && in[1] == 2 * out[1] &&
         in[2] == 2 * out[2] && !graph.tensors[static_cast<std::size_t>(op.inputs[0])].isConstant;
}

// `op` takes `value` and a constant of one value or one per channel, in that order (either
// order for MUL and ADD), and gives a tensor of value's shape.
int affineConstant(const Graph& graph, const GraphOp& op, int value, int channels) {
  if (op.kind != OpKind::mul && op.kind != OpKind::add && op.kind != OpKind::sub) return -1;
  if (op.inputs.size() != 2 || shapeOf(graph, op.outputs[0]) != shapeOf(graph, value)) return -1;
  int other = -1;
  if (op.inputs[0] == value) other = op.inputs[1];
  else if (op.inputs[1] == value && op.kind != OpKind::sub) other = op.inputs[0];
  if (other < 0 || !graph.tensors[static_cast<std::size_t>(other)].isConstant) return -1;
  const std::size_t count = elementCount(shapeOf(graph, other));
  const Shape& shape = shapeOf(graph, other);
  const bool lastAxisOnly = std::all_of(shape.begin(), shape.empty() ? shape.end() : shape.end() - 1,
                                        [](int d) { return d == 1; });
  return count == 1 || (count == static_cast<std::size_t>(channels) && lastAxisOnly) ? other : -1;
}

}  // namespace

std::size_t halvingPoolLength(const Graph& graph, std::size_t first) {
  static const bool supported = __builtin_cpu_supports("avx2");
  if (!supported || first >= graph.ops.size() || !isHalvingAveragePool(graph, graph.ops[first])) return 0;
  const int channels = shapeOf(graph, graph.ops[first].inputs[0])[3];
  std::size_t length = 1;
  int value = graph.ops[first].outputs[0];
  while (first + length < graph.ops.size()) {
    const GraphOp& next = graph.ops[first + length];
    if (length > kMaxSteps || channels > kLanes || affineConstant(graph, next, value, channels) < 0 ||
        otherReaders(graph, value, first + length) != 0) {
      break;
    }
    value = next.outputs[0];
    ++length;
  }
  return length;
}

std::unique_ptr<Kernel> createHalvingPool(const Graph& graph, std::size_t first,
                                          const std::vector<const float*>& readable,
                                          const std::vector<float*>& writable) {
  const std::size_t length = halvingPoolLength(graph, first);
  if (length == 0) return nullptr;
  const GraphOp& pool = graph.ops[first];
  const Shape& out = shapeOf(graph, pool.outputs[0]);
  HalvingPool d;
  d.outH = out[1];
  d.outW = out[2];
  d.channels = out[3];
  d.poolActivation = pool.activation;
  int value = pool.outputs[0];
  for (std::size_t i = first + 1; i < first + length; ++i) {
    const GraphOp& op = graph.ops[i];
    const int constant = affineConstant(graph, op, value, d.channels);
    const float* values = readable[static_cast<std::size_t>(constant)];
    const bool single = elementCount(shapeOf(graph, constant)) == 1;
    AffineStep step{op.kind, std::vector<float>(kLanes), op.activation};
    for (int lane = 0; lane < kLanes; ++lane) step.lanes[static_cast<std::size_t>(lane)] = values[single ? 0 : lane % d.channels];
    d.steps.push_back(std::move(step));
    value = op.outputs[0];
  }
  d.input = readable[static_cast<std::size_t>(pool.inputs[0])];
  d.output = writable[static_cast<std::size_t>(value)];
  // Each pixel's spill reaches the next pixel's place before that is read: apart buffers only.
  if (d.input == nullptr || d.output == nullptr || d.output == d.input) return nullptr;
  return std::make_unique<HalvingPoolKernel>(std::move(d));
}

#else

std::size_t halvingPoolLength(const Graph&, std::size_t) { return 0; }

std::unique_ptr<Kernel> createHalvingPool(const Graph&, std::size_t, const std::vector<const float*>&,
                                          const std::vector<float*>&) {
  return nullptr;
}

#endif

}  // namespace ekyc_sdk::runtime
