/*
 * Builds kernels whose shape arithmetic is done once, at creation, and whose loops run again on
 * each run(). A create function reads the shapes, works out counts and offsets, and captures them
 * by value in a lambda that kernelOf wraps as a Kernel. The lambdas also hold raw input and output
 * pointers, so those buffers must stay in place as long as the kernel does. Image data is laid out
 * with channels last. Halving, repeated operand and PRELU loops are compiled twice on x86, and the
 * version is picked at creation from what the CPU supports.
 */
#include "ekyc_sdk/runtime/kernels/plain_kernels.h"

#include "ekyc_sdk/runtime/kernels/activation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace ekyc_sdk::runtime {
namespace {

// Lets a lambda serve as a Kernel, so an operator needs no class of its own. std::function
// requires a copyable body: a capture that can only be moved, such as a unique_ptr, would not
// compile.
class FunctionKernel : public Kernel {
 public:
  explicit FunctionKernel(std::function<void()> body) : _body(std::move(body)) {}
  void run() override { _body(); }

 private:
  std::function<void()> _body;
};

std::unique_ptr<Kernel> kernelOf(std::function<void()> body) {
  return std::make_unique<FunctionKernel>(std::move(body));
}

// Padding in front of the input along one axis (TensorFlow's SAME rule puts the odd one
// after).
int leadingPadding(const GraphOp& op, int in, int out, int filter, int stride) {
  if (op.padding == Padding::valid) return 0;
  // With 5 cells, filter 3 and stride 2 giving 3 outputs, (3 - 1) * 2 + 3 - 5 = 2 cells are
  // padded, 1 of them in front. With 4 cells giving 2 outputs the total is 1, and 1 / 2 = 0 in
  // front. The clamp covers windows that stop short of the input's end, where the total is
  // negative.
  return std::max((out - 1) * stride + filter - in, 0) / 2;
}

struct PoolGeometry {
  int batch, inH, inW, channels, outH, outW, padTop, padLeft;
};

PoolGeometry poolGeometry(const KernelArgs& args) {
  const Shape& in = args.inputShape(0);
  const Shape& out = args.outputShape();
  const GraphOp& op = args.op;
  // Filled by position, so this order must follow PoolGeometry's fields. Both shapes are indexed
  // as [batch, height, width, channels] and need four dimensions.
  return {in[0], in[1], in[2], in[3], out[1], out[2],
          leadingPadding(op, in[1], out[1], op.filterH, op.strideH),
          leadingPadding(op, in[2], out[2], op.filterW, op.strideW)};
}

// Max or average over the window's cells inside the input; padding cells never count.
void pool(const GraphOp& op, const PoolGeometry& g, const float* input, float* output) {
  const bool isMax = op.kind == OpKind::maxPool2d;
  const auto channels = static_cast<std::size_t>(g.channels);
  std::vector<float> accumulator(channels);
  for (int n = 0; n < g.batch; ++n) {
    for (int oy = 0; oy < g.outH; ++oy) {
      // The window is clipped to the input's rows. With 5 rows, filter 3, stride 2 and padTop 1,
      // output row 0 covers rows [0, 2) and output row 2 covers [3, 5).
      const int y0 = std::max(oy * op.strideH - g.padTop, 0);
      const int y1 = std::min(oy * op.strideH - g.padTop + op.filterH, g.inH);
      for (int ox = 0; ox < g.outW; ++ox) {
        const int x0 = std::max(ox * op.strideW - g.padLeft, 0);
        const int x1 = std::min(ox * op.strideW - g.padLeft + op.filterW, g.inW);
        // A maximum has to start below any value, or a window of negative cells would come out as
        // 0.
        std::fill(accumulator.begin(), accumulator.end(), isMax ? -std::numeric_limits<float>::infinity() : 0.0F);
        for (int y = y0; y < y1; ++y) {
          for (int x = x0; x < x1; ++x) {
            const float* cell = input + ((static_cast<std::size_t>(n) * g.inH + y) * g.inW + x) * channels;
            for (std::size_t c = 0; c < channels; ++c) {
              accumulator[c] = isMax ? std::max(accumulator[c], cell[c]) : accumulator[c] + cell[c];
            }
          }
        }
        float* target = output + ((static_cast<std::size_t>(n) * g.outH + oy) * g.outW + ox) * channels;
        // Counts the clipped window, not the filter: a 3 x 3 filter with only 2 x 2 cells inside
        // the input divides by 4. The lower bound of 1 avoids dividing by zero when the window
        // holds no cell.
        const float cells = static_cast<float>(std::max((y1 - y0) * (x1 - x0), 1));
        for (std::size_t c = 0; c < channels; ++c) target[c] = isMax ? accumulator[c] : accumulator[c] / cells;
        applyActivation(op.activation, target, channels);
      }
    }
  }
}

// The 2 x 2, stride 2 average that halves an image with no padding cell: each pair of rows
// summed in one pass the compiler vectorises, then each pair of columns.
__attribute__((always_inline)) inline void halveByAverageLoops(const PoolGeometry& g, Activation activation,
                                                              const float* input, float* output,
                                                              std::vector<float>& rowSums) {
  const auto channels = static_cast<std::size_t>(g.channels);
  const std::size_t inRow = static_cast<std::size_t>(g.inW) * channels;
  const std::size_t outRow = static_cast<std::size_t>(g.outW) * channels;
  for (int n = 0; n < g.batch; ++n) {
    for (int oy = 0; oy < g.outH; ++oy) {
      // Output row oy takes input rows 2 * oy and 2 * oy + 1, which exist because createPooling
      // picks this path only when inH is exactly twice outH.
      const float* top = input + (static_cast<std::size_t>(n) * g.inH + 2 * static_cast<std::size_t>(oy)) * inRow;
      const float* bottom = top + inRow;
      // rowSums must hold a full input row (inW * channels floats). It is overwritten for every
      // output row, so nothing carries over between rows or runs.
      for (std::size_t i = 0; i < inRow; ++i) rowSums[i] = top[i] + bottom[i];
      float* target = output + (static_cast<std::size_t>(n) * g.outH + static_cast<std::size_t>(oy)) * outRow;
      for (int ox = 0; ox < g.outW; ++ox) {
        // With 3 channels, output pixel 1 starts at float 6 and its right neighbour at float 9.
        // Each sum already holds two cells, so adding two of them and multiplying by 0.25 gives
        // the average of four.
        const float* left = rowSums.data() + 2 * static_cast<std::size_t>(ox) * channels;
        for (std::size_t c = 0; c < channels; ++c) target[static_cast<std::size_t>(ox) * channels + c] = (left[c] + left[channels + c]) * 0.25F;
      }
      applyActivation(activation, target, outRow);
    }
  }
}

void halveByAverage(const PoolGeometry& g, Activation activation, const float* input, float* output,
                    std::vector<float>& rowSums) {
  halveByAverageLoops(g, activation, input, output, rowSums);
}

// On x86 the same loops built for AVX2 as well, taken where the CPU has it (chosen when
// the kernel is made: an ifunc resolver would run before the sanitizers are ready).
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void halveByAverageAvx2(const PoolGeometry& g, Activation activation,
                                                        const float* input, float* output, std::vector<float>& rowSums) {
  halveByAverageLoops(g, activation, input, output, rowSums);
}
#endif

using Halving = void (*)(const PoolGeometry&, Activation, const float*, float*, std::vector<float>&);

// The returned pointer is kept in the kernel, so the CPU is asked once. The AVX2 version must not
// be called unless this check passed, since its instructions would fault on an older CPU.
Halving halvingLoops() {
#if defined(__x86_64__) && defined(__GNUC__)
  if (__builtin_cpu_supports("avx2")) return halveByAverageAvx2;
#endif
  return halveByAverage;
}

// An elementwise operator whose smaller operand repeats along the leading axes (a [16] or
// [1, 1, 16] against [1, 896, 16]): one pass over the larger operand, the smaller one's
// values in turn. Built for AVX2 as well where the CPU has it.
struct RepeatedOperand {
  OpKind kind;
  bool repeatedFirst;  // the smaller operand is the first (matters for SUB)
  std::size_t blocks;
  std::size_t width;   // elements of the smaller operand
  Activation activation;
};

// The switch sits outside the element loops, which leaves each of them a single operation that can
// be vectorised.
__attribute__((always_inline)) inline void binaryRepeatedLoops(const RepeatedOperand& r, const float* full,
                                                              const float* repeated, float* output) {
  for (std::size_t b = 0; b < r.blocks; ++b) {
    const float* source = full + b * r.width;
    float* target = output + b * r.width;
    switch (r.kind) {
      case OpKind::add:
        for (std::size_t i = 0; i < r.width; ++i) target[i] = source[i] + repeated[i];
        break;
      case OpKind::mul:
        for (std::size_t i = 0; i < r.width; ++i) target[i] = source[i] * repeated[i];
        break;
      // Everything but ADD and MUL is treated as SUB, so another kind routed here needs its own
      // case.
      default:
        // `full` is the larger operand whichever side it came from. For [16] minus [1, 896, 16]
        // the flag restores the operator's order, repeated - full.
        if (r.repeatedFirst) {
          for (std::size_t i = 0; i < r.width; ++i) target[i] = repeated[i] - source[i];
        } else {
          for (std::size_t i = 0; i < r.width; ++i) target[i] = source[i] - repeated[i];
        }
        break;
    }
    applyActivation(r.activation, target, r.width);
  }
}

void binaryRepeated(const RepeatedOperand& r, const float* full, const float* repeated, float* output) {
  binaryRepeatedLoops(r, full, repeated, output);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void binaryRepeatedAvx2(const RepeatedOperand& r, const float* full,
                                                        const float* repeated, float* output) {
  binaryRepeatedLoops(r, full, repeated, output);
}
#endif

// The smaller shape, leading 1s dropped, is the larger one's last axes.
bool repeatsAlongLeadingAxes(const Shape& small, const Shape& large) {
  // For [1, 1, 16] against [1, 896, 16], two 1s are dropped and 16 matches the last axis. For [1,
  // 896, 1] only the first goes, and (896, 1) fails against (896, 16): a trailing 1 would repeat
  // within a pixel, which the block loops cannot do.
  std::size_t first = 0;
  while (first < small.size() && small[first] == 1) ++first;
  const std::size_t kept = small.size() - first;
  // Without this, stepping back `kept` axes from the end would pass the larger shape's beginning.
  if (kept > large.size()) return false;
  return std::equal(small.begin() + static_cast<std::ptrdiff_t>(first), small.end(),
                    large.end() - static_cast<std::ptrdiff_t>(kept));
}

}  // namespace

std::unique_ptr<Kernel> createPooling(const KernelArgs& args) {
  const PoolGeometry g = poolGeometry(args);
  const GraphOp& op = args.op;
  // The exact doubling also rules out padding and cut windows. An input of 7 rows fails it with
  // either 3 or 4 output rows, and goes to pool().
  if (op.kind == OpKind::averagePool2d && op.filterH == 2 && op.filterW == 2 && op.strideH == 2 && op.strideW == 2 &&
      g.inH == 2 * g.outH && g.inW == 2 * g.outW) {
    // The lambda is mutable because it owns rowSums and writes to it. One such kernel therefore
    // cannot run on two threads at once.
    return kernelOf([g, activation = op.activation, in = args.input(0), out = args.output(), loops = halvingLoops(),
                     rowSums = std::vector<float>(static_cast<std::size_t>(g.inW) * static_cast<std::size_t>(g.channels))]() mutable {
      loops(g, activation, in, out, rowSums);
    });
  }
  // The operator is copied: args only holds references, and the kernel outlives this call.
  return kernelOf([op = args.op, g = poolGeometry(args), in = args.input(0), out = args.output()] { pool(op, g, in, out); });
}

// Averages over axes 1 and 2 of a four-dimensional input; the operator's axes are not read here.
std::unique_ptr<Kernel> createMean(const KernelArgs& args) {
  const Shape& in = args.inputShape(0);
  const auto batch = static_cast<std::size_t>(in[0]);
  const auto cells = static_cast<std::size_t>(in[1]) * static_cast<std::size_t>(in[2]);
  const auto channels = static_cast<std::size_t>(in[3]);
  return kernelOf([=, input = args.input(0), output = args.output()] {
    for (std::size_t n = 0; n < batch; ++n) {
      float* target = output + n * channels;
      // The output buffer still holds the previous run's result, and the sums are built up in it
      // directly.
      std::fill(target, target + channels, 0.0F);
      const float* source = input + n * cells * channels;
      for (std::size_t cell = 0; cell < cells; ++cell, source += channels) {
        for (std::size_t c = 0; c < channels; ++c) target[c] += source[c];
      }
      for (std::size_t c = 0; c < channels; ++c) target[c] /= static_cast<float>(cells);
    }
  });
}

std::unique_ptr<Kernel> createPad(const KernelArgs& args) {
  // Lifted to four dimensions; each input row along the last axis is one copy.
  const Shape& inShape = args.inputShape(0);
  const auto& paddings = args.graph.tensors[static_cast<std::size_t>(args.op.inputs[1])].ints;
  // An input of [10, 16] gets lift 2 and is treated as [1, 1, 10, 16]. The subtraction is
  // unsigned, so the rank must not exceed 4.
  const std::size_t lift = 4 - inShape.size();
  std::array<std::size_t, 4> in{1, 1, 1, 1};
  std::array<std::size_t, 4> out{1, 1, 1, 1};
  std::array<std::size_t, 4> before{0, 0, 0, 0};
  for (std::size_t i = 0; i < inShape.size(); ++i) {
    in[lift + i] = static_cast<std::size_t>(inShape[i]);
    before[lift + i] = static_cast<std::size_t>(paddings[2 * i]);
    // Paddings come as a before and after pair per axis. [0, 0, 1, 1, 1, 1, 0, 8] turns [1, 4, 4,
    // 16] into [1, 6, 6, 24].
    out[lift + i] = in[lift + i] + before[lift + i] + static_cast<std::size_t>(paddings[2 * i + 1]);
  }
  const std::size_t total = out[0] * out[1] * out[2] * out[3];
  return kernelOf([=, input = args.input(0), output = args.output()] {
    std::fill(output, output + total, 0.0F);
    const float* source = input;
    for (std::size_t a = 0; a < in[0]; ++a) {
      for (std::size_t b = 0; b < in[1]; ++b) {
        for (std::size_t c = 0; c < in[2]; ++c, source += in[3]) {
          // Index of the output row along the last axis. In the example above the first input row
          // lands in row (0 * 6 + 0 + 1) * 6 + 0 + 1 = 7, that is at float 7 * 24 = 168.
          const std::size_t row = ((a + before[0]) * out[1] + b + before[1]) * out[2] + c + before[2];
          std::memcpy(output + row * out[3] + before[3], source, in[3] * sizeof(float));
        }
      }
    }
  });
}

std::unique_ptr<Kernel> createReshape(const KernelArgs& args) {
  const std::size_t count = elementCount(args.inputShape(0));
  // memcpy requires that the two buffers do not overlap, and the output must have room for the
  // input's element count.
  return kernelOf([=, input = args.input(0), output = args.output()] { std::memcpy(output, input, count * sizeof(float)); });
}

std::unique_ptr<Kernel> createConcatenation(const KernelArgs& args) {
  const Shape& outShape = args.outputShape();
  const int rank = static_cast<int>(outShape.size());
  // A negative axis counts from the end: -1 at rank 4 is axis 3.
  const auto axis = static_cast<std::size_t>(args.op.axis < 0 ? args.op.axis + rank : args.op.axis);
  std::size_t outer = 1;
  for (std::size_t d = 0; d < axis; ++d) outer *= static_cast<std::size_t>(outShape[d]);
  std::vector<const float*> inputs;
  std::vector<std::size_t> chunks;  // floats each input gives per outer step
  for (std::size_t i = 0; i < args.op.inputs.size(); ++i) {
    inputs.push_back(args.input(i));
    // Joining [1, 4, 4, 8] and [1, 4, 4, 16] on axis 3 gives outer = 16 and chunks of 8 and 16, so
    // each outer step writes 24 floats. The inputs must agree with the output on the axes before
    // the joined one.
    chunks.push_back(elementCount(args.inputShape(i)) / outer);
  }
  const std::size_t total = elementCount(outShape);
  return kernelOf([=, activation = args.op.activation, output = args.output()] {
    float* target = output;
    for (std::size_t o = 0; o < outer; ++o) {
      for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::memcpy(target, inputs[i] + o * chunks[i], chunks[i] * sizeof(float));
        target += chunks[i];
      }
    }
    applyActivation(activation, output, total);
  });
}

std::unique_ptr<Kernel> createSoftmax(const KernelArgs& args) {
  const Shape& shape = args.inputShape(0);
  const std::size_t channels = shape.empty() ? 1 : static_cast<std::size_t>(shape.back());
  const std::size_t rows = elementCount(shape) / channels;
  return kernelOf([=, beta = args.op.beta, input = args.input(0), output = args.output()] {
    for (std::size_t r = 0; r < rows; ++r) {
      const float* source = input + r * channels;
      float* target = output + r * channels;
      // Subtracting the peak leaves the ratios unchanged and, for a positive beta, keeps every
      // exponent at or below 0. Two scores of 1000 become exp(0) = 1 each and end as 0.5, where
      // exp(1000) would overflow a float. The peak itself adds 1, so for finite scores the sum is
      // never zero.
      const float peak = *std::max_element(source, source + channels);
      float sum = 0.0F;
      for (std::size_t c = 0; c < channels; ++c) {
        target[c] = std::exp((source[c] - peak) * beta);
        sum += target[c];
      }
      for (std::size_t c = 0; c < channels; ++c) target[c] /= sum;
    }
  });
}

std::unique_ptr<Kernel> createRepeatedOperandBinary(const KernelArgs& args) {
  const Shape& a = args.inputShape(0);
  const Shape& b = args.inputShape(1);
  const std::size_t aCount = elementCount(a);
  const std::size_t bCount = elementCount(b);
  // Equal shapes and single values are XNNPACK's fast cases.
  if (aCount == bCount || std::min(aCount, bCount) <= 1 || elementCount(args.outputShape()) != std::max(aCount, bCount)) {
    // An output larger than both operands means each one is stretched: [1, 8, 1] with [1, 1, 16]
    // gives 128 elements, which a single repeated operand cannot describe.
    return nullptr;
  }
  const bool repeatedFirst = aCount < bCount;
  if (!repeatsAlongLeadingAxes(repeatedFirst ? a : b, repeatedFirst ? b : a)) return nullptr;
  // [1, 896, 16] with [16] gives 14336 / 16 = 896 blocks of width 16. The division is exact
  // because the smaller shape was just matched to the larger one's last axes.
  const RepeatedOperand r{args.op.kind, repeatedFirst, std::max(aCount, bCount) / std::min(aCount, bCount),
                          std::min(aCount, bCount), args.op.activation};
  auto loops = binaryRepeated;
#if defined(__x86_64__) && defined(__GNUC__)
  if (__builtin_cpu_supports("avx2")) loops = binaryRepeatedAvx2;
#endif
  // The inputs are swapped here when the first is the smaller, in step with repeatedFirst in `r`;
  // changing one without the other would break SUB.
  return kernelOf([=, full = args.input(repeatedFirst ? 1 : 0), repeated = args.input(repeatedFirst ? 0 : 1),
                   output = args.output()] { loops(r, full, repeated, output); });
}

namespace {

// Pixel by pixel over the channels; the compiler vectorises the select.
__attribute__((always_inline)) inline void preluLoops(const float* input, const float* slopes, float* output,
                                                     std::size_t pixels, std::size_t channels) {
  for (std::size_t p = 0; p < pixels; ++p) {
    const float* source = input + p * channels;
    float* target = output + p * channels;
    for (std::size_t c = 0; c < channels; ++c) {
      const float x = source[c];
      // The comparison is false for NaN, so NaN passes through unchanged. Each element is read
      // before its own place is written, so output may be the same buffer as input.
      target[c] = x < 0.0F ? x * slopes[c] : x;
    }
  }
}

void prelu(const float* input, const float* slopes, float* output, std::size_t pixels, std::size_t channels) {
  preluLoops(input, slopes, output, pixels, channels);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void preluAvx2(const float* input, const float* slopes, float* output,
                                               std::size_t pixels, std::size_t channels) {
  preluLoops(input, slopes, output, pixels, channels);
}
#endif

}  // namespace

std::unique_ptr<Kernel> createPrelu(const KernelArgs& args) {
  const Shape& in = args.inputShape(0);
  const auto channels = static_cast<std::size_t>(in.back());
  // Leading axes are flattened into a pixel count, so any rank from 1 up works as long as channels
  // come last.
  const std::size_t pixels = elementCount(in) / channels;
  auto loops = prelu;
#if defined(__x86_64__) && defined(__GNUC__)
  if (__builtin_cpu_supports("avx2")) loops = preluAvx2;
#endif
  // The kernel owns its slopes. The loops index them by channel without a bounds check, so the
  // vector needs at least `channels` entries.
  return kernelOf([=, slopes = preluSlopes(args.graph, args.op), input = args.input(0), output = args.output()] {
    loops(input, slopes.data(), output, pixels, channels);
  });
}

}  // namespace ekyc_sdk::runtime
