// Speed of the liveness screen's pipeline: anchors and decoding, one detection-worker step
// (convert a 1280 x 720 frame, rotate, two detector runs, crop) and one liveness step.
#include "bench_inputs.h"
#include "ekyc_sdk/ai_service/model_assets.h"
#include "ekyc_sdk/runtime/interpreter.h"
#include "ekyc_sdk/utils/detector_decoding.h"
#include "ekyc_sdk/utils/isolate_utils.h"
#include "ekyc_sdk/utils/platform.h"
#include "graph_writer.h"
#include "reference_networks.h"

#include <benchmark/benchmark.h>

namespace ekyc_sdk {
namespace {

void BM_Anchors(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(getAnchors(anchors()));
}
BENCHMARK(BM_Anchors)->Unit(benchmark::kMicrosecond);

// Arg 0: no anchor reaches the threshold (the usual frame); 896: every one does, the
// worst case for decoding and suppression.
void BM_DecodeFullOutput(benchmark::State& state) {
  const std::vector<Anchor> grid = getAnchors(anchors());
  const auto passing = static_cast<std::size_t>(state.range(0));
  std::vector<float> scores(896, -10.0F);
  std::fill_n(scores.begin(), passing, 5.0F);
  std::vector<float> boxes = testing::randomValues(896 * 16, 5, 20.0F);
  for (std::size_t i = 0; i < 896; ++i) {
    boxes[i * 16 + 2] = 40;  // sizes stay positive
    boxes[i * 16 + 3] = 40;
  }
  for (auto _ : state) {
    const std::vector<Detection> detections = process(options(), scores, boxes, grid);
    benchmark::DoNotOptimize(dropFixedBox(origNms(detections, 720, 1280)));
  }
}
BENCHMARK(BM_DecodeFullOutput)->Arg(0)->Arg(896)->Unit(benchmark::kMicrosecond);

// The liveness screen on a 400 x 800 phone: the oval's frame from top 173 to 173 from
// the bottom, the back camera turned by 90 degrees.
SdkConfig livenessScreen() {
  return {{400, 800}, {0, 173, 400, 454}, ValidationStep::CARDBACK, {"back", CameraLensDirection::back, 90}};
}

std::vector<std::uint8_t> detectorModel(std::string& label) {
  if (auto shipped = bench::shippedModel(kFaceDetectorAsset)) {
    label = "shipped detector";
    return std::move(*shipped);
  }
  label = "stand-in detector (no shipped file)";
  return testing::blazeFaceLikeDetector(256);
}

void BM_DetectionStep(benchmark::State& state) {
  setPlatform(Platform::Android);
  std::string label;
  auto interpreter = std::make_shared<Interpreter>(Model::fromBytes(detectorModel(label)),
                                                   InterpreterOptions{.threads = static_cast<int>(state.range(0))});
  const IsolateData request{bench::yuvFrame(2), interpreter->address(), {}, livenessScreen()};
  for (auto _ : state) benchmark::DoNotOptimize(DetectIsolate::detect(request));
  state.SetLabel(label + ", 1280 x 720 YUV, rotate 90");
}
BENCHMARK(BM_DetectionStep)->Arg(1)->Arg(2)->ArgName("threads")->Unit(benchmark::kMillisecond);

void BM_LivenessStep(benchmark::State& state) {
  std::string label = "shipped liveness model";
  std::optional<std::vector<std::uint8_t>> bytes = bench::shippedModel(kFaceLivenessAsset);
  if (!bytes) {
    bytes = testing::mobileNetV2LikeClassifier(224, 0.25F, 5);
    label = "stand-in mobilenetv2 0.25 at 224 (no shipped file)";
  }
  auto interpreter = std::make_shared<Interpreter>(Model::fromBytes(*bytes),
                                                   InterpreterOptions{.threads = static_cast<int>(state.range(0))});
  // The oval's crop of an upright 720 x 1280 frame.
  const RgbaImage crop(720, 727, std::vector<std::uint32_t>(720 * 727, rgbaPixel(120, 100, 90)));
  const FaceLivenessIsolateData request{crop, interpreter->address(), {}, {Detection{0.9, 0.2, 0.2, 0.6, 0.6, {}}}};
  for (auto _ : state) benchmark::DoNotOptimize(FaceLivenessIsolate::judge(request));
  state.SetLabel(label);
}
BENCHMARK(BM_LivenessStep)->Arg(1)->Arg(2)->ArgName("threads")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ekyc_sdk
