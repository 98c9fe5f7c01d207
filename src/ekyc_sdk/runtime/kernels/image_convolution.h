#pragma once

#include "ekyc_sdk/runtime/kernels/kernel.h"

#include <memory>

namespace ekyc_sdk::runtime {

// A model's first convolution, on the image itself: few input channels (up to 4), a small
// window, any stride and padding, output channels in groups of 8 (up to 32), and a RELU,
// RELU6 or PRELU right after it folded in. XNNPACK's general path spends most of its time on the
// indirection for so few channels; this kernel keeps a block of output pixels and all
// their channels in registers while the window goes by.

// How many operators from `first` on the kernel stands for (1, or 2 with the activation);
// 0 when they are not such a convolution, or on a CPU without AVX2 and FMA.
std::size_t imageConvolutionLength(const Graph& graph, std::size_t first);

std::unique_ptr<Kernel> createImageConvolution(const Graph& graph, std::size_t first,
                                               const std::vector<const float*>& readable,
                                               const std::vector<float*>& writable, pthreadpool_t threadpool);

}  // namespace ekyc_sdk::runtime
