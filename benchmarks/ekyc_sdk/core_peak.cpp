#include "core_peak.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace ekyc_sdk::bench {

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// Twelve independent FMA chains (enough for two pipes of four-cycle latency) in registers;
// the best of five short runs, in GFLOP/s.
__attribute__((target("avx2,fma"))) double measuredFmaPeak() {
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return 0;
  volatile float seed = 0.5F;  // distinct starting values, so no two chains fold into one
  __m256 a0 = _mm256_set1_ps(seed), a1 = _mm256_set1_ps(seed + 1), a2 = _mm256_set1_ps(seed + 2);
  __m256 a3 = _mm256_set1_ps(seed + 3), a4 = _mm256_set1_ps(seed + 4), a5 = _mm256_set1_ps(seed + 5);
  __m256 a6 = _mm256_set1_ps(seed + 6), a7 = _mm256_set1_ps(seed + 7), a8 = _mm256_set1_ps(seed + 8);
  __m256 a9 = _mm256_set1_ps(seed + 9), a10 = _mm256_set1_ps(seed + 10), a11 = _mm256_set1_ps(seed + 11);
  const __m256 x = _mm256_set1_ps(0.999F);
  const __m256 y = _mm256_set1_ps(1e-4F);
  constexpr long kSteps = 2'000'000;
  double best = 0;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (long k = 0; k < kSteps; ++k) {
      a0 = _mm256_fmadd_ps(a0, x, y), a1 = _mm256_fmadd_ps(a1, x, y), a2 = _mm256_fmadd_ps(a2, x, y);
      a3 = _mm256_fmadd_ps(a3, x, y), a4 = _mm256_fmadd_ps(a4, x, y), a5 = _mm256_fmadd_ps(a5, x, y);
      a6 = _mm256_fmadd_ps(a6, x, y), a7 = _mm256_fmadd_ps(a7, x, y), a8 = _mm256_fmadd_ps(a8, x, y);
      a9 = _mm256_fmadd_ps(a9, x, y), a10 = _mm256_fmadd_ps(a10, x, y), a11 = _mm256_fmadd_ps(a11, x, y);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::max(best, static_cast<double>(kSteps) * 12 * 16 / seconds / 1e9);
  }
  const __m256 sum = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(a0, a1), _mm256_add_ps(a2, a3)),
                                   _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(a4, a5), _mm256_add_ps(a6, a7)),
                                                 _mm256_add_ps(_mm256_add_ps(a8, a9), _mm256_add_ps(a10, a11))));
  seed = _mm256_cvtss_f32(sum);  // the chains' results are used
  return best;
}
#else
double measuredFmaPeak() { return 0; }
#endif

}  // namespace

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
  peak.measured = measuredFmaPeak();
  char how[512];
  const int written = std::snprintf(how, sizeof how, "%d lanes x %d FMA pipes x 2 flops x %.3f GHz (%s, clock from /proc/cpuinfo)",
                                    lanes, pipes, megahertz / 1000.0, model.c_str());
  if (peak.measured > 0 && written > 0 && static_cast<std::size_t>(written) < sizeof how) {
    std::snprintf(how + written, sizeof how - static_cast<std::size_t>(written),
                  "; a loop of independent FMAs reached %.1f on this core just now (%.2f GHz at that rate; a vCPU's "
                  "speed drifts)",
                  peak.measured, peak.measured / flopsPerCycle);
  }
  peak.how = how;
  return peak;
}

}  // namespace ekyc_sdk::bench
