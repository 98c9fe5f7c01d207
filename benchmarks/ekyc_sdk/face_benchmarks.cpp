// Speed of the liveness screen's pipeline on a real face with the shipped models: anchors
// and decoding, one detection-worker step (convert a 1280 x 720 Android frame, turn it
// upright, crop, two detector runs with decoding and suppression) and one liveness step.
#include "bench_inputs.h"
#include "ekyc_sdk/ai_service/model_assets.h"
#include "ekyc_sdk/runtime/interpreter.h"
#include "ekyc_sdk/utils/detector_decoding.h"
#include "ekyc_sdk/utils/isolate_utils.h"
#include "ekyc_sdk/utils/platform.h"
#include "graph_writer.h"
#include "ppm_image.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace ekyc_sdk {
namespace {

void BM_Anchors(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(getAnchors(anchors()));
}
BENCHMARK(BM_Anchors)->Unit(benchmark::kMicrosecond);

// Arg 0: no anchor reaches the threshold; 896: every one does, the worst case for
// decoding and suppression.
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

// A real face in the oval: the astronaut photo scaled to the width of an upright
// 720 x 1280 frame on grey, delivered sideways as the sensor does, in Android's YUV.
const CameraFrame& faceFrame() {
  static const CameraFrame frame = [] {
    const RgbaImage photo = testing::readPpm(std::filesystem::path(EKYC_MODEL_SAMPLES) / "astronaut.ppm");
    RgbaImage upright(720, 1280, std::vector<std::uint32_t>(720 * 1280, rgbaPixel(128, 128, 128)));
    const RgbaImage scaled = photo.resizedNearest(720, 720);
    for (int y = 0; y < 720; ++y) {
      for (int x = 0; x < 720; ++x) upright.setPixel(x, 300 + y, scaled.pixel(x, y));
    }
    return bench::yuvFrameOf(upright.rotatedClockwise(270), 2);
  }();
  return frame;
}

long peakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::shared_ptr<Interpreter> shippedInterpreter(benchmark::State& state, std::string_view asset) {
  const auto bytes = bench::shippedModel(asset);
  if (!bytes) {
    state.SkipWithError("the shipped model is missing");
    return nullptr;
  }
  return std::make_shared<Interpreter>(Model::fromBytes(*bytes),
                                       InterpreterOptions{.threads = static_cast<int>(state.range(0))});
}

// Counters: faces found per frame in the oval's crop (the one the liveness judgement
// takes; 1 for this frame) and in the whole frame (the detector finds none there: the
// face is small in the 256 x 256 view of the whole frame), and how much the peak resident
// size grew over the timed loop (run with --benchmark_min_time=600s for the ten-minute
// check).
void BM_DetectionStep(benchmark::State& state) {
  setPlatform(Platform::Android);
  const std::shared_ptr<Interpreter> interpreter = shippedInterpreter(state, kFaceDetectorAsset);
  if (!interpreter) return;
  const IsolateData request{faceFrame(), interpreter->address(), {}, livenessScreen()};
  DetectionWorkspace workspace;
  for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(DetectIsolate::detect(workspace, request));
  const long peakBefore = peakResidentKilobytes();
  double faces = 0;
  double inside = 0;
  for (auto _ : state) {
    const DetectionReply reply = DetectIsolate::detect(workspace, request);
    faces += static_cast<double>(reply.faces.size());
    inside += static_cast<double>(reply.inside.size());
  }
  state.counters["faces_in_oval"] = benchmark::Counter(inside, benchmark::Counter::kAvgIterations);
  state.counters["faces_whole_frame"] = benchmark::Counter(faces, benchmark::Counter::kAvgIterations);
  state.counters["peak_rss_growth_kB"] = static_cast<double>(peakResidentKilobytes() - peakBefore);
  state.SetLabel("shipped detector, astronaut in the oval, 1280 x 720 YUV, rotate 90");
}
BENCHMARK(BM_DetectionStep)->Arg(1)->Arg(2)->ArgName("threads")->Unit(benchmark::kMillisecond);

// The liveness worker's step on the oval's crop of the face frame.
void BM_LivenessStep(benchmark::State& state) {
  setPlatform(Platform::Android);
  const std::shared_ptr<Interpreter> interpreter = shippedInterpreter(state, kFaceLivenessAsset);
  const auto detectorBytes = bench::shippedModel(kFaceDetectorAsset);
  if (!interpreter || !detectorBytes) return;
  const auto detector = std::make_shared<Interpreter>(Model::fromBytes(*detectorBytes));
  DetectionWorkspace detection;
  const DetectionReply found =
      DetectIsolate::detect(detection, {faceFrame(), detector->address(), {}, livenessScreen()});
  if (found.inside.size() != 1) {
    state.SkipWithError("the detector did not find the one face in the oval");
    return;
  }
  const FaceLivenessIsolateData request{found.crop, interpreter->address(), {}, found.inside};
  LivenessWorkspace workspace;
  for (auto _ : state) benchmark::DoNotOptimize(FaceLivenessIsolate::judge(workspace, request));
  state.SetLabel("shipped liveness model, the oval's crop of the face frame");
}
BENCHMARK(BM_LivenessStep)->Arg(1)->Arg(2)->ArgName("threads")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ekyc_sdk
