// The benchmarks' entry: the usual console table, then each model's achieved GFLOP/s beside
// the core's peak and the ratios the library's speed goals are stated in, from the same
// run (medians where --benchmark_repetitions is set). --per_op profiles kernel by kernel;
// --serve=MODEL times batches on request (benchmarks/litert/compare.mjs drives it).
#include "batch_server.h"
#include "bench_inputs.h"
#include "core_peak.h"
#include "ekyc_sdk/runtime/model.h"
#include "ekyc_sdk/runtime/op_cost.h"
#include "op_profile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const double milliseconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") _medians[name] = milliseconds;
      } else {
        _singles[name] = milliseconds;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios (real time; below 1 means the first is faster)\n");
    const ekyc_sdk::bench::CorePeak peak = ekyc_sdk::bench::corePeak();
    std::printf("  core peak %.1f GFLOP/s = %s\n", peak.gflops, peak.how.c_str());
    for (const auto& [model, bytes] : ekyc_sdk::bench::shippedModels()) {
      if (const double* ms = find("BM_Invoke/" + model + "/threads:1")) {
        const double gflops = ekyc_sdk::runtime::graphFlops(ekyc_sdk::Model::fromBytes(bytes)->graph()) / (*ms * 1e6);
        std::printf("  %-64s %10.1f  (%.0f%% of the core's peak)\n", (model + ", 1 thread, GFLOP/s").c_str(), gflops,
                    100.0 * gflops / peak.gflops);
      }
    }
    ratio("detector, 2 threads / 1 thread", "BM_Invoke/detector/threads:2", "BM_Invoke/detector/threads:1");
    ratio("card classifier, 2 threads / 1 thread", "BM_Invoke/card_classifier/threads:2",
          "BM_Invoke/card_classifier/threads:1");
    ratio("liveness classifier, 2 threads / 1 thread", "BM_Invoke/liveness_classifier/threads:2",
          "BM_Invoke/liveness_classifier/threads:1");
    for (const char* model : {"detector", "card_classifier", "liveness_classifier"}) {
      ratio((std::string(model) + ", 2 threads on 1 core / 1 thread, goal 1.5").c_str(),
            std::string("BM_InvokeOnOneCore/") + model + "/threads:2/real_time",
            std::string("BM_InvokeOnOneCore/") + model + "/threads:1/real_time");
    }
    ratio("YUV (I420) conversion / libyuv", "BM_Yuv420ToRgba/1", "BM_LibyuvI420ToArgb");
    ratio("BGRA conversion / libyuv", "BM_Bgra8888ToRgba", "BM_LibyuvArgbToAbgr");
    goal("card tap, 1 thread, goal 3 ms", "BM_CardTap/threads:1", 3);
    goal("detection step on a face, 2 threads, goal 15 ms", "BM_DetectionStep/threads:2", 15);
  }

 private:
  const double* find(const std::string& name) const {
    if (const auto it = _medians.find(name); it != _medians.end()) return &it->second;
    if (const auto it = _singles.find(name); it != _singles.end()) return &it->second;
    return nullptr;
  }
  void ratio(const char* what, const std::string& first, const std::string& second) const {
    const double* a = find(first);
    const double* b = find(second);
    if (a == nullptr || b == nullptr || *b == 0) return;  // not in this run (filtered out)
    std::printf("  %-64s %10.4f  (%.3f ms / %.3f ms)\n", what, *a / *b, *a, *b);
  }
  void goal(const char* what, const std::string& name, double milliseconds) const {
    if (const double* a = find(name)) std::printf("  %-64s %10.4f  (%.3f ms)\n", what, *a / milliseconds, *a);
  }

  std::map<std::string, double> _medians;
  std::map<std::string, double> _singles;
};

}  // namespace

int main(int argc, char** argv) {
  // The ratios go with the console table; another --benchmark_format keeps its own reporter.
  bool console = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // --per_op[=RUNS]: where each model's time goes, kernel by kernel, instead of the
    // benchmarks.
    // --per_op_model=MODEL[:RUNS]: the same for one model, shipped or a .tflite file.
    if (arg.rfind("--per_op_model=", 0) == 0) {
      std::string model = arg.substr(15);
      int runs = 300;
      if (const auto colon = model.rfind(':'); colon != std::string::npos) {
        runs = std::stoi(model.substr(colon + 1));
        model.resize(colon);
      }
      if (ekyc_sdk::bench::printOperatorProfile(model, runs)) return 0;
      std::fprintf(stderr, "no shipped model named %s, nor such a .tflite file\n", model.c_str());
      return 2;
    }
    if (arg.rfind("--per_op", 0) == 0) {
      ekyc_sdk::bench::printOperatorProfiles(arg.size() > 9 ? std::stoi(arg.substr(9)) : 300);
      return 0;
    }
    if (arg.rfind("--serve=", 0) == 0) return ekyc_sdk::bench::serveBatches(arg.substr(8));
    if (arg.rfind("--benchmark_format=", 0) == 0 && arg != "--benchmark_format=console") console = false;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  if (console) {
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
