#pragma once

#include <string>

namespace ekyc_sdk::bench {

// The single core's float32 peak this machine claims, and how it was worked out: vector
// lanes (from the CPU's flags) x FMA pipes x 2 flops x clock (/proc/cpuinfo). Beside it, on
// x86 with AVX2 and FMA, what a loop of independent FMAs reached on the calling thread's
// core just then: a vCPU may run above its nominal clock (so the shares of `gflops` overstate
// how close the kernels come to the limit) or, when its host is busy, below it.
struct CorePeak {
  double gflops = 0;    // nominal
  double measured = 0;  // 0 where not measured
  std::string how;
};

CorePeak corePeak();

}  // namespace ekyc_sdk::bench
