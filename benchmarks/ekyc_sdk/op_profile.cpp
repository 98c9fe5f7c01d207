#include "op_profile.h"

#include "bench_inputs.h"
#include "core_peak.h"
#include "ekyc_sdk/runtime/interpreter.h"
#include "ekyc_sdk/runtime/op_cost.h"

#include <algorithm>
#include <cstdio>

namespace ekyc_sdk::bench {

namespace {

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

void profile(const std::string& name, const std::vector<std::uint8_t>& bytes, int runs, double peak) {
  Interpreter interpreter(Model::fromBytes(bytes), {.threads = 1});
  std::fill(interpreter.input(0).begin(), interpreter.input(0).end(), 0.5F);
  for (int i = 0; i < std::max(runs / 4, 20); ++i) interpreter.invoke();
  const runtime::Graph& graph = interpreter.model().graph();
  std::vector<std::vector<double>> micros;
  std::vector<Interpreter::KernelTime> layout;
  for (int r = 0; r < runs; ++r) {
    const auto times = interpreter.invokeTimed();
    if (micros.empty()) {
      micros.resize(times.size());
      layout = times;
    }
    for (std::size_t k = 0; k < times.size(); ++k) micros[k].push_back(static_cast<double>(times[k].time.count()) / 1e3);
  }
  double total = 0;
  std::vector<double> medians;
  for (const auto& samples : micros) total += medians.emplace_back(median(samples));
  const double flops = runtime::graphFlops(graph);
  std::printf("\n%s: %zu operators in %zu kernels, %.1f MFLOP, %.3f ms a run (sum of kernel medians), %.1f GFLOP/s "
              "= %.0f%% of the core's peak\n",
              name.c_str(), graph.ops.size(), layout.size(), flops / 1e6, total / 1e3, flops / total / 1e3,
              100.0 * flops / total / 1e3 / peak);
  std::printf("  %4s %-52s %9s %6s %8s\n", "op", "kernel", "us", "share", "GFLOP/s");
  for (std::size_t k = 0; k < layout.size(); ++k) {
    double kernelFlops = 0;
    std::string label;
    for (std::size_t i = layout[k].firstOp; i < layout[k].firstOp + layout[k].opCount; ++i) {
      kernelFlops += runtime::opFlops(graph, graph.ops[i]);
      label += (label.empty() ? "" : " + ") + runtime::opSummary(graph, graph.ops[i]);
    }
    // The fused operators' whole list after the figures, so the columns stay aligned.
    std::printf("  %4zu %-52.52s %9.1f %5.1f%% %8.1f%s%s\n", layout[k].firstOp, label.c_str(), medians[k],
                100.0 * medians[k] / total, medians[k] > 0 ? kernelFlops / medians[k] / 1e3 : 0.0,
                label.size() > 52 ? "  ..." : "", label.size() > 52 ? label.c_str() + 52 : "");
  }
}

double printHeader(int runs) {
  const CorePeak peak = corePeak();
  std::printf("Per-kernel profile, 1 thread, processor time of the thread, median of %d runs each\nCore peak: %.1f GFLOP/s = %s\n", runs, peak.gflops,
              peak.how.c_str());
  return peak.gflops;
}

}  // namespace

void printOperatorProfiles(int runs) {
  const double peak = printHeader(runs);
  for (const auto& [name, bytes] : shippedModels()) profile(name, bytes, runs, peak);
}

bool printOperatorProfile(const std::string& model, int runs) {
  const auto bytes = modelNamed(model);
  if (!bytes) return false;
  const double peak = printHeader(runs);
  profile(model, *bytes, runs, peak);
  return true;
}

}  // namespace ekyc_sdk::bench
