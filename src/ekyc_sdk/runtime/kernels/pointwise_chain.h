#pragma once

#include "ekyc_sdk/runtime/kernels/kernel.h"

#include <memory>

namespace ekyc_sdk::runtime {

// A 1 x 1 convolution with what sits around it in a MobileNet or BlazeFace graph, run row
// by row as one kernel so that no intermediate tensor leaves the cache:
//   [3 x 3 depthwise convolution, stride 1 or 2] -> 1 x 1 convolution
//     -> [+ the chain's input, zero-padded in channels by a PAD] -> [RELU / RELU6] -> [PRELU]
// The operators from `first` on must form that chain with nothing else reading its
// intermediates; any channel counts. A lone 1 x 1 convolution is a chain too: on these
// models' sizes the row kernel beats XNNPACK's.

// How many operators from `first` on form a chain; 0 when they do not, or on a CPU
// without AVX2 and FMA. Known before the buffers are planned: a chain's input must stay
// apart from its output (see planActivationBuffers).
std::size_t pointwiseChainLength(const Graph& graph, std::size_t first);

// The chain at `first` as one kernel; null when its output shares the input's buffer.
std::unique_ptr<Kernel> createPointwiseChain(const Graph& graph, std::size_t first,
                                             const std::vector<const float*>& readable,
                                             const std::vector<float*>& writable, pthreadpool_t threadpool);

}  // namespace ekyc_sdk::runtime
