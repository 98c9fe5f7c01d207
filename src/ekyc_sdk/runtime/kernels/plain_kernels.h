#pragma once

#include "ekyc_sdk/runtime/kernels/kernel.h"

namespace ekyc_sdk::runtime {

// Operators that are cheap next to the convolutions, written out in plain loops.
std::unique_ptr<Kernel> createPooling(const KernelArgs& args);
std::unique_ptr<Kernel> createMean(const KernelArgs& args);
std::unique_ptr<Kernel> createPad(const KernelArgs& args);
std::unique_ptr<Kernel> createReshape(const KernelArgs& args);
std::unique_ptr<Kernel> createConcatenation(const KernelArgs& args);
std::unique_ptr<Kernel> createSoftmax(const KernelArgs& args);
// x where x >= 0, else x times its channel's slope (one slope for all when there is one).
std::unique_ptr<Kernel> createPrelu(const KernelArgs& args);
// ADD, MUL or SUB whose smaller operand repeats along the larger one's leading axes; null
// for other shapes.
std::unique_ptr<Kernel> createRepeatedOperandBinary(const KernelArgs& args);

}  // namespace ekyc_sdk::runtime
