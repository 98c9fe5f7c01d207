#pragma once

#include "ekyc_sdk/runtime/kernels/kernel.h"

#include <memory>

namespace ekyc_sdk::runtime {

// A fully connected layer over a single input row (a classifier's head), on one thread: its
// weights, too large for the core's cache, are packed at load into one forward stream so
// that each run reads them once, in order, at the memory's pace. Null where that does not
// apply (a batch, more threads, depths not a multiple of 8 or units of 4, no AVX2/FMA).
std::unique_ptr<Kernel> createVectorFullyConnected(const KernelArgs& args);

}  // namespace ekyc_sdk::runtime
