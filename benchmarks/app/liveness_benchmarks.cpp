// The liveness screen's face path on a 1280×720 front-camera frame of a real face photo:
// frame arrival to a judged result (detection, then liveness) through the two workers and
// the screen thread's executor; and a 30 fps stream for 5 s: judged frames per second and
// the screen thread's cost per frame.
#include "app/platform/camera/camera_scene.h"
#include "app/platform/camera/sdk_camera.h"
#include "app/platform/camera/sensor_frame_encoder.h"
#include "app/platform/simulated_camera_facility.h"
#include "ekyc_sdk/face_validation.h"
#include "step_three/liveness_executor.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>

namespace ekyc {
namespace {

constexpr QSize kHd(1280, 720);

// The front camera's sensor frame (turned as the sensor sees it) of the upright face photo.
ekyc_sdk::CameraFrame frontFrame(const CameraDescription& camera) {
  const QImage photo(QStringLiteral(EKYC_FACE_PHOTO));
  const QSize upright = camera.sensorOrientation % 180 == 0 ? kHd : kHd.transposed();
  const QImage picture = ImageFileScene({photo}).frameAt(0, upright);
  return encodeCameraFrame(sensorImageOf(picture, camera.sensorOrientation), FrameLayout::PaddedNv21);
}

struct Pipeline {
  CameraDescription camera = SimulatedCameraFacility::phoneCameras()[1];
  ekyc_sdk::CameraFrame frame = frontFrame(camera);
  long long detections = 0;
  long long judgements = 0;
  std::unique_ptr<ekyc_sdk::FaceValidation> validation;

  explicit Pipeline(ekyc_sdk::Throttler::Clock clock) {
    ensureLivenessModelRoot();
    auto config = std::make_shared<ekyc_sdk::SdkConfig>();
    config->screenSize = {390, 844};
    config->maskView = {0, 173, 390, 844 - 346};
    config->validationStep = ekyc_sdk::ValidationStep::CARDBACK;
    config->cameraDescription = toSdkCamera(camera);
    ekyc_sdk::FaceValidationSetup setup;
    setup.clock = std::move(clock);
    validation = std::make_unique<ekyc_sdk::FaceValidation>(
        config,
        [this](const auto&, const auto&, bool, std::string_view, std::string_view, double) { ++detections; },
        [this](bool, std::string_view, std::string_view) { ++judgements; }, screenThreadExecutor(), std::move(setup));
    QElapsedTimer waited;
    waited.start();
    while (!validation->workersReady() && waited.elapsed() < 20000) QCoreApplication::processEvents();
  }
};

// A clock that moves a second per reading, so the 300 ms throttle never drops a frame.
ekyc_sdk::Throttler::Clock leapingClock() {
  return [now = std::chrono::steady_clock::time_point{}]() mutable { return now += std::chrono::seconds(1); };
}

void BM_FrameToJudgedResult1280x720(benchmark::State& state) {
  Pipeline pipeline(leapingClock());
  if (!pipeline.validation->workersReady()) {
    state.SkipWithError("the workers did not start");
    return;
  }
  // Until both models have loaded, a detection goes without a judgement: warm up first.
  QElapsedTimer warming;
  warming.start();
  while (pipeline.judgements == 0 && warming.elapsed() < 20000) {
    pipeline.validation->runDetect(pipeline.frame);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  if (pipeline.judgements == 0) {
    state.SkipWithError("the face photo was never judged");
    return;
  }
  for (auto _ : state) {
    const long long before = pipeline.judgements;
    pipeline.validation->runDetect(pipeline.frame);
    while (pipeline.judgements == before) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  state.counters["detections"] = static_cast<double>(pipeline.detections);
  state.counters["judgements"] = static_cast<double>(pipeline.judgements);
}
BENCHMARK(BM_FrameToJudgedResult1280x720)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// 150 frames at 30 fps on the real clock, as the camera hands them over while recording.
void BM_Stream30fpsFor5s1280x720(benchmark::State& state) {
  for (auto _ : state) {
    Pipeline pipeline(std::chrono::steady_clock::now);
    if (!pipeline.validation->workersReady()) {
      state.SkipWithError("the workers did not start");
      return;
    }
    std::chrono::nanoseconds screenTime{0};
    QElapsedTimer clock;
    clock.start();
    const int frames = 150;
    for (int i = 0; i < frames; ++i) {
      while (clock.elapsed() < i * 1000 / 30) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
      const auto start = std::chrono::steady_clock::now();
      pipeline.validation->runDetect(pipeline.frame);  // what the screen's frame consumer does
      screenTime += std::chrono::steady_clock::now() - start;
    }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    state.counters["judged_detections_per_s"] = static_cast<double>(pipeline.detections) / seconds;
    state.counters["liveness_judgements_per_s"] = static_cast<double>(pipeline.judgements) / seconds;
    state.counters["screen_us_per_frame"] =
        std::chrono::duration<double, std::micro>(screenTime).count() / static_cast<double>(frames);
  }
}
BENCHMARK(BM_Stream30fpsFor5s1280x720)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace ekyc
