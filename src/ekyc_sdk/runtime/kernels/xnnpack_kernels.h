#pragma once

#include "ekyc_sdk/runtime/kernels/kernel.h"

namespace ekyc_sdk::runtime {

// The heavy and the elementwise operators, on XNNPACK's kernels.
std::unique_ptr<Kernel> createXnnpackConvolution(const KernelArgs& args);
std::unique_ptr<Kernel> createXnnpackFullyConnected(const KernelArgs& args);
// Null for a one-cell window, which XNNPACK does not take.
std::unique_ptr<Kernel> createXnnpackMaxPooling(const KernelArgs& args);
std::unique_ptr<Kernel> createXnnpackBinary(const KernelArgs& args);
std::unique_ptr<Kernel> createXnnpackUnary(const KernelArgs& args);

}  // namespace ekyc_sdk::runtime
