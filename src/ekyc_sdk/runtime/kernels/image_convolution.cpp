#include "ekyc_sdk/runtime/kernels/image_convolution.h"

#include "ekyc_sdk/runtime/kernels/activation.h"
#include "ekyc_sdk/runtime/kernels/graph_readers.h"
#include "ekyc_sdk/runtime/kernels/slope_store.h"

#include <algorithm>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define EKYC_IMAGE_CONVOLUTION 1
#endif

namespace ekyc_sdk::runtime {

#ifdef EKYC_IMAGE_CONVOLUTION
#pragma GCC push_options
#pragma GCC target("avx2,fma")
namespace {

constexpr int kLanes = 8;
constexpr int kMaxInChannels = 4;
constexpr int kMaxGroups = 4;

struct Convolution {
  int inH = 0, inW = 0, inC = 0;
  int outH = 0, outW = 0, outC = 0;
  int filterH = 0, filterW = 0;
  int strideH = 1, strideW = 1;
  int padTop = 0, padLeft = 0;
  const float* input = nullptr;
  float* output = nullptr;
  std::vector<float> weights;  // [filterH][filterW][inC][outC]
  std::vector<float> bias;     // [outC]
  float low = 0;
  float high = 0;
  std::vector<float> slopes;  // [outC] of a PRELU folded in after the clamp; empty without
};

// The clamp, then the folded PRELU's slopes (those of channel `first` on) where there is one.
__attribute__((always_inline)) inline __m256 finished(const Convolution& d, __m256 sum, __m256 low, __m256 high,
                                                      std::size_t first) {
  const __m256 clamped = _mm256_min_ps(_mm256_max_ps(sum, low), high);
  return d.slopes.empty() ? clamped : applySlopes(clamped, d.slopes.data() + first);
}

// Output pixels [x, x + P) of row oy, all G groups, when every tap of their windows lies
// inside the image columns (rows are cut to [ky0, ky1) by the caller). W and S are the
// window's width and the stride when known at compile time (the usual 3 and 5 at stride 2),
// else 0: then every tap's address within a window row is a fixed offset from the row's
// start, so the loop carries no address arithmetic between its FMAs.
// One value to all lanes, loaded afresh where it is used: neighbouring windows share
// inputs, and a compiler that keeps each shared value for later spills the accumulators'
// registers for them.
__attribute__((always_inline)) inline __m256 broadcastLoad(const float* value) {
  __m256 v;
  asm volatile("vbroadcastss %1, %0" : "=x"(v) : "m"(*value));
  return v;
}

template <int G, int P, int C, int W, int S>
void interiorPixels(const Convolution& d, int oy, int x, int ky0, int ky1) {
  constexpr int outC = G * kLanes;
  const int filterW = W != 0 ? W : d.filterW;
  const int strideW = S != 0 ? S : d.strideW;
  __m256 acc[P][G];
#pragma GCC unroll 8
  for (int g = 0; g < G; ++g) {
    const __m256 b = _mm256_loadu_ps(d.bias.data() + g * kLanes);
#pragma GCC unroll 8
    for (int p = 0; p < P; ++p) acc[p][g] = b;
  }
  const int ix0 = x * strideW - d.padLeft;
  const auto rowFloats = static_cast<std::size_t>(d.inW) * C;
  constexpr auto tapFloats = static_cast<std::size_t>(C) * outC;
  const auto pixelStep = static_cast<std::size_t>(strideW) * C;
  for (int ky = ky0; ky < ky1; ++ky) {
    const int iy = oy * d.strideH - d.padTop + ky;
    const float* inRow = d.input + static_cast<std::size_t>(iy) * rowFloats + static_cast<std::size_t>(ix0) * C;
    const float* wRow = d.weights.data() + static_cast<std::size_t>(ky) * filterW * tapFloats;
#pragma GCC unroll 7
    for (int kx = 0; kx < filterW; ++kx) {
      const float* in = inRow + static_cast<std::size_t>(kx) * C;
      const float* w = wRow + static_cast<std::size_t>(kx) * tapFloats;
#pragma GCC unroll 4
      for (int c = 0; c < C; ++c) {
        __m256 wv[G];
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g) wv[g] = _mm256_loadu_ps(w + static_cast<std::size_t>(c) * outC + g * kLanes);
#pragma GCC unroll 8
        for (int p = 0; p < P; ++p) {
          const __m256 v = broadcastLoad(in + static_cast<std::size_t>(p) * pixelStep + c);
#pragma GCC unroll 8
          for (int g = 0; g < G; ++g) acc[p][g] = _mm256_fmadd_ps(v, wv[g], acc[p][g]);
        }
      }
    }
  }
  const __m256 low = _mm256_set1_ps(d.low);
  const __m256 high = _mm256_set1_ps(d.high);
  float* out = d.output + (static_cast<std::size_t>(oy) * d.outW + x) * outC;
#pragma GCC unroll 8
  for (int p = 0; p < P; ++p) {
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g) {
      _mm256_storeu_ps(out + static_cast<std::size_t>(p) * outC + g * kLanes,
                       finished(d, acc[p][g], low, high, static_cast<std::size_t>(g) * kLanes));
    }
  }
}

// One output pixel whose window may reach past the image on any side; the window's width
// (W) when known at compile time, as for the interior pixels, so its taps unroll.
template <int G, int C, int W>
void borderPixel(const Convolution& d, int oy, int x, int ky0, int ky1) {
  constexpr int outC = G * kLanes;
  const int filterW = W != 0 ? W : d.filterW;
  __m256 acc[G];
#pragma GCC unroll 8
  for (int g = 0; g < G; ++g) acc[g] = _mm256_loadu_ps(d.bias.data() + g * kLanes);
  constexpr auto tapFloats = static_cast<std::size_t>(C) * outC;
  for (int ky = ky0; ky < ky1; ++ky) {
    const int iy = oy * d.strideH - d.padTop + ky;
#pragma GCC unroll 7
    for (int kx = 0; kx < filterW; ++kx) {
      const int ix = x * d.strideW - d.padLeft + kx;
      if (ix < 0 || ix >= d.inW) continue;
      const float* in = d.input + (static_cast<std::size_t>(iy) * d.inW + ix) * C;
      const float* w = d.weights.data() + (static_cast<std::size_t>(ky) * filterW + kx) * tapFloats;
#pragma GCC unroll 4
      for (int c = 0; c < C; ++c) {
        const __m256 v = _mm256_broadcast_ss(in + c);
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g) {
          acc[g] = _mm256_fmadd_ps(v, _mm256_loadu_ps(w + static_cast<std::size_t>(c) * outC + g * kLanes), acc[g]);
        }
      }
    }
  }
  const __m256 low = _mm256_set1_ps(d.low);
  const __m256 high = _mm256_set1_ps(d.high);
  float* out = d.output + (static_cast<std::size_t>(oy) * d.outW + x) * d.outC;
  for (int g = 0; g < G; ++g) {
    _mm256_storeu_ps(out + g * kLanes, finished(d, acc[g], low, high, static_cast<std::size_t>(g) * kLanes));
  }
}

// P x G accumulators, G weights and one broadcast within the sixteen registers.
template <int G>
constexpr int pixelsPerStep() {
  return G == 1 ? 8 : G == 2 ? 6 : G == 3 ? 4 : 3;
}

template <int G, int C, int W, int S>
void outputRow(const Convolution& d, int oy) {
  constexpr int P = pixelsPerStep<G>();
  const int ky0 = std::max(0, d.padTop - oy * d.strideH);
  const int ky1 = std::min(d.filterH, d.inH + d.padTop - oy * d.strideH);
  // Columns whose whole window is inside: x * stride - padLeft >= 0 and the last tap < inW.
  const int first = std::min(d.outW, (d.padLeft + d.strideW - 1) / d.strideW);
  const int reach = d.inW - d.filterW + d.padLeft;  // the last window start inside, times the stride
  const int last = reach < 0 ? first : std::max(first, std::min(d.outW, reach / d.strideW + 1));
  int x = 0;
  for (; x < first; ++x) borderPixel<G, C, W>(d, oy, x, ky0, ky1);
  for (; x + P <= last; x += P) interiorPixels<G, P, C, W, S>(d, oy, x, ky0, ky1);
  // What is left in pairs: one pixel alone has too few accumulators to hide the FMA latency.
  for (; x + 2 <= last; x += 2) interiorPixels<G, 2, C, W, S>(d, oy, x, ky0, ky1);
  for (; x < last; ++x) interiorPixels<G, 1, C, W, S>(d, oy, x, ky0, ky1);
  for (; x < d.outW; ++x) borderPixel<G, C, W>(d, oy, x, ky0, ky1);
}

#pragma GCC pop_options

using Row = void (*)(const Convolution&, int);

// The usual windows (3 and 5 wide at stride 2) get their own rows; others take the general one.
template <int G, int C>
Row rowForWidth(int width) {
  return width == 1 ? outputRow<G, C, 3, 2> : width == 2 ? outputRow<G, C, 5, 2> : outputRow<G, C, 0, 0>;
}

template <int G>
Row rowForChannels(int channels, int width) {
  switch (channels) {
    case 1: return rowForWidth<G, 1>(width);
    case 2: return rowForWidth<G, 2>(width);
    case 3: return rowForWidth<G, 3>(width);
    default: return rowForWidth<G, 4>(width);
  }
}

Row rowFor(int groups, int channels, int width) {
  switch (groups) {
    case 1: return rowForChannels<1>(channels, width);
    case 2: return rowForChannels<2>(channels, width);
    case 3: return rowForChannels<3>(channels, width);
    default: return rowForChannels<4>(channels, width);
  }
}

class ImageConvolution : public Kernel {
 public:
  ImageConvolution(Convolution conv, pthreadpool_t threadpool) : _conv(std::move(conv)), _threadpool(threadpool) {
    // Groups, input channels and the usual window widths as template arguments, so the
    // innermost loops unroll.
    const int width = _conv.strideW != 2 ? 0 : _conv.filterW == 3 ? 1 : _conv.filterW == 5 ? 2 : 0;
    _row = rowFor(_conv.outC / kLanes, _conv.inC, width);
  }

  void run() override {
    if (_threadpool == nullptr) {
      for (int oy = 0; oy < _conv.outH; ++oy) _row(_conv, oy);
      return;
    }
    pthreadpool_parallelize_1d(
        _threadpool,
        [](void* self, std::size_t oy) {
          auto* kernel = static_cast<ImageConvolution*>(self);
          kernel->_row(kernel->_conv, static_cast<int>(oy));
        },
        this, static_cast<std::size_t>(_conv.outH), 0);
  }

 private:
  Convolution _conv;
  pthreadpool_t _threadpool;
  void (*_row)(const Convolution&, int) = nullptr;
};

bool isImageConvolution(const Graph& graph, const GraphOp& op) {
  if (op.kind != OpKind::conv2d || op.dilationH != 1 || op.dilationW != 1) return false;
  const auto& tensors = graph.tensors;
  const Shape& in = tensors[static_cast<std::size_t>(op.inputs[0])].info.shape;
  const Shape& filter = tensors[static_cast<std::size_t>(op.inputs[1])].info.shape;
  const bool constantBias = op.inputs.size() <= 2 || op.inputs[2] < 0 || tensors[static_cast<std::size_t>(op.inputs[2])].isConstant;
  return in.size() == 4 && in[0] == 1 && in[3] <= kMaxInChannels && filter[1] <= 7 && filter[2] <= 7 &&
         filter[0] % kLanes == 0 && filter[0] <= kMaxGroups * kLanes && tensors[static_cast<std::size_t>(op.inputs[1])].isConstant &&
         constantBias && !tensors[static_cast<std::size_t>(op.inputs[0])].isConstant;
}

// The activation right after the convolution (RELU, RELU6 or PRELU), folded in when nothing
// else reads between.
bool foldsActivation(const Graph& graph, std::size_t first) {
  if (first + 1 >= graph.ops.size()) return false;
  const GraphOp& next = graph.ops[first + 1];
  const int value = graph.ops[first].outputs[0];
  if (foldablePrelu(graph, first + 1, value)) return true;
  return (next.kind == OpKind::relu || next.kind == OpKind::relu6) && next.inputs[0] == value &&
         otherReaders(graph, value, first + 1) == 0;
}

}  // namespace

std::size_t imageConvolutionLength(const Graph& graph, std::size_t first) {
  static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (!supported || first >= graph.ops.size() || !isImageConvolution(graph, graph.ops[first])) return 0;
  return foldsActivation(graph, first) ? 2 : 1;
}

std::unique_ptr<Kernel> createImageConvolution(const Graph& graph, std::size_t first,
                                               const std::vector<const float*>& readable,
                                               const std::vector<float*>& writable, pthreadpool_t threadpool) {
  const std::size_t length = imageConvolutionLength(graph, first);
  if (length == 0) return nullptr;
  const GraphOp& op = graph.ops[first];
  const auto shape = [&](int index) -> const Shape& { return graph.tensors[static_cast<std::size_t>(index)].info.shape; };
  const Shape& in = shape(op.inputs[0]);
  const Shape& filter = shape(op.inputs[1]);
  const Shape& out = shape(op.outputs[0]);
  Convolution d;
  d.inH = in[1];
  d.inW = in[2];
  d.inC = in[3];
  d.outH = out[1];
  d.outW = out[2];
  d.outC = out[3];
  d.filterH = filter[1];
  d.filterW = filter[2];
  d.strideH = op.strideH;
  d.strideW = op.strideW;
  if (op.padding == Padding::same) {
    d.padTop = std::max((d.outH - 1) * d.strideH + d.filterH - d.inH, 0) / 2;
    d.padLeft = std::max((d.outW - 1) * d.strideW + d.filterW - d.inW, 0) / 2;
  }
  const int result = length == 2 ? graph.ops[first + 1].outputs[0] : op.outputs[0];
  d.input = readable[static_cast<std::size_t>(op.inputs[0])];
  d.output = writable[static_cast<std::size_t>(result)];
  if (d.input == nullptr || d.output == nullptr || d.output == d.input) return nullptr;
  // [out][h][w][in] as stored; the rows want [h][w][in][out].
  const float* weights = readable[static_cast<std::size_t>(op.inputs[1])];
  const auto taps = static_cast<std::size_t>(d.filterH) * d.filterW * d.inC;
  d.weights.resize(taps * d.outC);
  for (std::size_t o = 0; o < static_cast<std::size_t>(d.outC); ++o) {
    for (std::size_t t = 0; t < taps; ++t) d.weights[t * d.outC + o] = weights[o * taps + t];
  }
  d.bias.assign(static_cast<std::size_t>(d.outC), 0.0F);
  if (op.inputs.size() > 2 && op.inputs[2] >= 0) {
    std::copy_n(readable[static_cast<std::size_t>(op.inputs[2])], d.outC, d.bias.begin());
  }
  auto range = activationRange(op.activation);
  if (length == 2 && graph.ops[first + 1].kind == OpKind::prelu) {
    d.slopes = preluSlopes(graph, graph.ops[first + 1]);
  } else if (length == 2) {
    const auto next = activationRange(graph.ops[first + 1].kind == OpKind::relu ? Activation::relu : Activation::relu6);
    range = {std::max(range.first, next.first), std::min(range.second, next.second)};
  }
  std::tie(d.low, d.high) = range;
  return std::make_unique<ImageConvolution>(std::move(d), threadpool);
}

#else

std::size_t imageConvolutionLength(const Graph&, std::size_t) { return 0; }

std::unique_ptr<Kernel> createImageConvolution(const Graph&, std::size_t, const std::vector<const float*>&,
                                               const std::vector<float*>&, pthreadpool_t) {
  return nullptr;
}

#endif

}  // namespace ekyc_sdk::runtime
