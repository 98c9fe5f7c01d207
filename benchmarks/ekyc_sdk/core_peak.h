#pragma once

#include <string>

namespace ekyc_sdk::bench {

// The single core's float32 peak this machine claims, and how it was worked out:
// vector lanes (from the CPU's flags) x FMA pipes x 2 flops x clock (/proc/cpuinfo).
struct CorePeak {
  double gflops = 0;
  std::string how;
};

CorePeak corePeak();

}  // namespace ekyc_sdk::bench
