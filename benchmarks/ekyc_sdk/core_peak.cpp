#include "core_peak.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace ekyc_sdk::bench {

CorePeak corePeak() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  double megahertz = 0;
  std::string flags;
  std::string model;
  while (std::getline(cpuinfo, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
    const std::string value = line.substr(colon + 1);
    if (key == "cpu MHz" && megahertz == 0) megahertz = std::stod(value);
    if (key == "flags" && flags.empty()) flags = value + ' ';
    if (key == "model name" && model.empty()) model = value.substr(value.find_first_not_of(' '));
    if (megahertz != 0 && !flags.empty() && !model.empty()) break;
  }
  const auto has = [&](const char* flag) { return flags.find(std::string(" ") + flag + ' ') != std::string::npos; };
  // Lanes of the widest float vector the runtime's kernels use; two FMA pipes is what
  // every AVX2 core since Haswell and Zen 2 has (Zen 1 splits 256-bit FMAs, so half).
  const int lanes = has("avx512f") ? 16 : has("avx2") ? 8 : has("sse2") ? 4 : 1;
  const int pipes = has("fma") ? 2 : 1;
  const double flopsPerCycle = lanes * pipes * (has("fma") ? 2.0 : 1.0);
  CorePeak peak;
  peak.gflops = flopsPerCycle * megahertz / 1000.0;
  char how[256];
  std::snprintf(how, sizeof how, "%d lanes x %d FMA pipes x 2 flops x %.3f GHz (%s, clock from /proc/cpuinfo)", lanes,
                pipes, megahertz / 1000.0, model.c_str());
  peak.how = how;
  return peak;
}

}  // namespace ekyc_sdk::bench
