#include "batch_server.h"

#include "bench_inputs.h"
#include "ekyc_sdk/runtime/interpreter.h"
#include "graph_writer.h"
#include "one_core.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <optional>

namespace ekyc_sdk::bench {

namespace {

// The lowest core this process may run on: where the busy-core case holds its threads, so
// a one-thread server started on that core alone meets the same core.
int firstUsableCore() {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  if (sched_getaffinity(0, sizeof usable, &usable) == 0) {
    for (int core = 0; core < CPU_SETSIZE; ++core) {
      if (CPU_ISSET(core, &usable)) return core;
    }
  }
  return sched_getcpu();
}

double threadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

int serveBatches(const std::string& what) {
  // MODEL, or MODEL/threads:2 for two threads made on free cores and then all held on one
  // core (the lowest usable), as BM_InvokeOnOneCore/MODEL/threads:2 runs them.
  const std::string suffix = "/threads:2";
  const bool twoOnOneCore = what.size() > suffix.size() && what.ends_with(suffix);
  const std::string model = twoOnOneCore ? what.substr(0, what.size() - suffix.size()) : what;
  const auto bytes = modelNamed(model);
  if (!bytes) {
    std::fprintf(stderr, "no shipped model named %s, nor such a .tflite file\n", model.c_str());
    return 2;
  }
  // As BM_Invoke/MODEL/threads:1 times it: the interpreter's own invoke on fixed input.
  Interpreter interpreter(Model::fromBytes(*bytes), {.threads = twoOnOneCore ? 2 : 1});
  if (interpreter.threadCount() != (twoOnOneCore ? 2 : 1)) {
    std::fprintf(stderr, "two threads need two usable cores when they are made (taskset -c A,B)\n");
    return 2;
  }
  std::optional<OneCore> pinned;
  if (twoOnOneCore) pinned.emplace(firstUsableCore());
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
