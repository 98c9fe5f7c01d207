#pragma once

#include "ekyc_sdk/runtime/kernels/kernel.h"

#include <memory>

namespace ekyc_sdk::runtime {

// The 2 x 2, stride 2 average pool that halves an image of up to 8 channels (no padding
// cell), with the per-channel or single-value MUL, ADD and SUB by constants that follow it
// (a model's input normalisation) folded in: one pass over the image, computed in the
// operators' own order, so the results are those of the separate operators. A map whose
// channels come in whole groups of 8 is halved too, on its own.

// How many operators from `first` on the kernel stands for; 0 when they are not such a
// pool, or on a CPU without AVX2.
std::size_t halvingPoolLength(const Graph& graph, std::size_t first);

std::unique_ptr<Kernel> createHalvingPool(const Graph& graph, std::size_t first,
                                          const std::vector<const float*>& readable,
                                          const std::vector<float*>& writable);

}  // namespace ekyc_sdk::runtime
