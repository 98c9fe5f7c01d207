#include "batch_server.h"

#include "bench_inputs.h"
#include "ekyc_sdk/runtime/interpreter.h"
#include "graph_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace ekyc_sdk::bench {

namespace {

double threadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

int serveBatches(const std::string& model) {
  const auto& models = shippedModels();
  const auto found = models.find(model);
  if (found == models.end()) {
    std::fprintf(stderr, "no shipped model named %s\n", model.c_str());
    return 2;
  }
  // As BM_Invoke/MODEL/threads:1 times it: the interpreter's own invoke on fixed input.
  Interpreter interpreter(Model::fromBytes(found->second), {.threads = 1});
  const auto input = testing::randomValues(interpreter.input(0).size(), 9);
  std::copy(input.begin(), input.end(), interpreter.input(0).begin());
  long long runs = 0;
  while (std::cin >> runs) {
    runs = std::clamp(runs, 1LL, 1000000LL);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadMilliseconds();
    for (long long i = 0; i < runs; ++i) interpreter.invoke();
    const double cpu = threadMilliseconds() - cpuStart;
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("{\"runs\":%lld,\"ms\":%.6f,\"cpuMs\":%.6f}\n", runs, wall / static_cast<double>(runs),
                cpu / static_cast<double>(runs));
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace ekyc_sdk::bench
