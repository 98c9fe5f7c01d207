#pragma once

#include "ekyc_sdk/runtime/kernels/kernel.h"

#include <memory>

namespace ekyc_sdk::runtime {

// The detector's residual block as one kernel: a 3 x 3 depthwise convolution (stride 1,
// SAME), a 1 x 1 convolution, and the add of the residual with its activation. Run row
// by row, the two intermediate tensors never leave the cache, where three separate
// operators would write and read them back in full. Null (the caller runs the three
// operators) unless the operators at `first` form such a block whose intermediates
// nothing else reads, with channel counts in steps of 8 up to 64. The row loops are
// chosen by the target: AVX2 with FMA on x86-64 (null on a CPU without them), plain C++
// that the compiler vectorises elsewhere (arm64); `portable` asks for the plain loops on
// any target, so that both can be tested on one machine.
enum class FusedBlockPath { native, portable };
std::unique_ptr<Kernel> createFusedResidualBlock(const Graph& graph, std::size_t first,
                                                 const std::vector<const float*>& readable,
                                                 const std::vector<float*>& writable, pthreadpool_t threadpool,
                                                 FusedBlockPath path = FusedBlockPath::native);

// How many operators a fused block stands for.
inline constexpr std::size_t kFusedBlockOps = 3;

}  // namespace ekyc_sdk::runtime
