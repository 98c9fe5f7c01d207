/*
 * Runs a fully connected layer over one input row with AVX2 and FMA, on the calling thread.
 * createVectorFullyConnected checks that the CPU, the shapes and the buffers suit it and otherwise
 * returns null. The kernel's constructor copies the constant weights into the order in which
 * runBlocks reads them; each run multiplies that copy with the input, adds the bias and clamps.
 * Packing and reading share the same nesting of blocks, steps and units, so a change to one must
 * be matched in the other.
 */
#include "ekyc_sdk/runtime/kernels/vector_fully_connected.h"

#include "ekyc_sdk/runtime/kernels/activation.h"

#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define EKYC_VECTOR_FULLY_CONNECTED 1
#endif

namespace ekyc_sdk::runtime {

#ifdef EKYC_VECTOR_FULLY_CONNECTED
namespace {

constexpr std::size_t kLanes = 8;
constexpr std::size_t kUnitsPerBlock = 4;
constexpr std::size_t kBlockFloats = kLanes * kUnitsPerBlock;  // one depth step of a block
constexpr std::size_t kPrefetchFloats = 1024;                  // 4 KB ahead of the reads

#pragma GCC push_options
#pragma GCC target("avx2,fma")

// The four sums' lanes added up: [sum(a), sum(b), sum(c), sum(d)].
inline __m128 laneSums(__m256 a, __m256 b, __m256 c, __m256 d) {
  // hadd works within each 128-bit half, so after two rounds the low half holds the sums of lanes
  // 0 to 3 of a, b, c and d, and the high half those of lanes 4 to 7. Adding the halves completes
  // the four sums.
  const __m256 pairs = _mm256_hadd_ps(_mm256_hadd_ps(a, b), _mm256_hadd_ps(c, d));
  return _mm_add_ps(_mm256_castps256_ps128(pairs), _mm256_extractf128_ps(pairs, 1));
}

// `packed` holds, for each block of 4 units and each step of 8 along the depth, the 4 units'
// 8 weights one after another. Two sets of sums (even and odd steps) keep 8 FMA chains apart.
void runBlocks(const float* input, const float* packed, const float* bias, float* output, std::size_t units,
               std::size_t depth, float low, float high) {
  const std::size_t steps = depth / kLanes;
  const __m128 lowest = _mm_set1_ps(low);
  const __m128 highest = _mm_set1_ps(high);
  for (std::size_t block = 0; block < units / kUnitsPerBlock; ++block) {
    const float* w = packed + block * steps * kBlockFloats;
    __m256 even[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    __m256 odd[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    std::size_t step = 0;
    for (; step + 2 <= steps; step += 2, w += 2 * kBlockFloats) {
      // One round consumes 64 floats, 256 bytes, which is four 64-byte cache lines: hence four
      // prefetches 16 floats apart. Near the end they point past the weights; a prefetch does not
      // fault there.
      _mm_prefetch(reinterpret_cast<const char*>(w + kPrefetchFloats), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(w + kPrefetchFloats + 16), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(w + kPrefetchFloats + 32), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(w + kPrefetchFloats + 48), _MM_HINT_T0);
      const __m256 x0 = _mm256_loadu_ps(input + step * kLanes);
      const __m256 x1 = _mm256_loadu_ps(input + (step + 1) * kLanes);
      for (std::size_t u = 0; u < kUnitsPerBlock; ++u) {
        even[u] = _mm256_fmadd_ps(_mm256_loadu_ps(w + u * kLanes), x0, even[u]);
        odd[u] = _mm256_fmadd_ps(_mm256_loadu_ps(w + kBlockFloats + u * kLanes), x1, odd[u]);
      }
    }
    // An odd step count leaves one step over: a depth of 24 gives 3 steps, two taken by the loop
    // above and the third here. w already points at it.
    if (step < steps) {
      const __m256 x0 = _mm256_loadu_ps(input + step * kLanes);
      for (std::size_t u = 0; u < kUnitsPerBlock; ++u) even[u] = _mm256_fmadd_ps(_mm256_loadu_ps(w + u * kLanes), x0, even[u]);
    }
    for (std::size_t u = 0; u < kUnitsPerBlock; ++u) even[u] = _mm256_add_ps(even[u], odd[u]);
    __m128 sums = laneSums(even[0], even[1], even[2], even[3]);
    if (bias != nullptr) sums = _mm_add_ps(sums, _mm_loadu_ps(bias + block * kUnitsPerBlock));
    _mm_storeu_ps(output + block * kUnitsPerBlock, _mm_min_ps(_mm_max_ps(sums, lowest), highest));
  }
}

#pragma GCC pop_options

class VectorFullyConnectedKernel : public Kernel {
 public:
  VectorFullyConnectedKernel(const KernelArgs& args, std::size_t units, std::size_t depth)
      : _input(args.input(0)),
        _bias(args.hasInput(2) ? args.input(2) : nullptr),
        _output(args.output()),
        _units(units),
        _depth(depth),
        _packed(units * depth) {
    const auto [low, high] = activationRange(args.op.activation);
    _low = low;
    _high = high;
    const float* weights = args.input(1);
    const std::size_t steps = depth / kLanes;
    float* to = _packed.data();
    for (std::size_t block = 0; block < units / kUnitsPerBlock; ++block) {
      for (std::size_t step = 0; step < steps; ++step) {
        for (std::size_t u = 0; u < kUnitsPerBlock; ++u) {
          // With a depth of 16, block 1, step 1 and u 2 take weights 104 to 111: unit 6 starts at
          // 96 and step 1 lies 8 further on.
          const float* row = weights + (block * kUnitsPerBlock + u) * depth + step * kLanes;
          to = std::copy(row, row + kLanes, to);
        }
      }
    }
  }

  void run() override { runBlocks(_input, _packed.data(), _bias, _output, _units, _depth, _low, _high); }

 private:
  // Input, bias and output stay in the buffers the arguments point to, which must outlive the
  // kernel; only the weights are copied.
  const float* _input;
  const float* _bias;
  float* _output;
  std::size_t _units;
  std::size_t _depth;
  std::vector<float> _packed;
  float _low = 0;
  float _high = 0;
};

}  // namespace

std::unique_ptr<Kernel> createVectorFullyConnected(const KernelArgs& args) {
  static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (!supported || args.inputShape(1).size() != 2) return nullptr;
  const auto units = static_cast<std::size_t>(args.inputShape(1)[0]);
  const auto depth = static_cast<std::size_t>(args.inputShape(1)[1]);
  const bool constantWeights = args.graph.tensors[static_cast<std::size_t>(args.op.inputs[1])].isConstant;
  const bool oneThread = args.threadpool == nullptr || pthreadpool_get_threads_count(args.threadpool) <= 1;
  // runBlocks has no tail loops: a depth of 20 would leave 4 weights per unit out of the sums, and
  // 6 units would leave 2 outputs unwritten. An element count equal to the depth means a single
  // row. The weights must be constant because they are copied once, at construction.
  if (!constantWeights || !oneThread || depth == 0 || depth % kLanes != 0 || units == 0 ||
      units % kUnitsPerBlock != 0 || elementCount(args.inputShape(0)) != depth || args.input(0) == nullptr ||
      args.input(1) == nullptr || args.output() == nullptr) {
    return nullptr;
  }
  return std::make_unique<VectorFullyConnectedKernel>(args, units, depth);
}

#else

std::unique_ptr<Kernel> createVectorFullyConnected(const KernelArgs&) { return nullptr; }

#endif

}  // namespace ekyc_sdk::runtime
