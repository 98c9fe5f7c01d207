// The liveness screen's face path on a 1280×720 front-camera frame of a real face photo:
// frame arrival to a judged result (detection, then liveness) through the two workers and
// the screen thread's executor; and a 30 fps stream for 5 s: judged frames per second and
// the screen thread's processor time per frame. The screen thread waits in its event loop
// (asleep until a reply or a timer wakes it), never in a polling loop, so the workers have
// the cores to themselves as on a phone.
#include "app/platform/camera/camera_scene.h"
#include "app/platform/camera/sdk_camera.h"
#include "app/platform/camera/sensor_frame_encoder.h"
#include "app/platform/simulated_camera_facility.h"
#include "ekyc_sdk/face_validation.h"
#include "step_three/liveness_executor.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <functional>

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

// Runs the screen thread's event loop until `done` holds or `timeoutMs` passes. Whoever
// makes `done` true calls wake(); the loop sleeps in between.
class EventWait {
 public:
  bool until(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return true;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &_loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    _done = &done;
    while (!done() && timeout.isActive()) _loop.exec();
    _done = nullptr;
    return done();
  }
  void wake() {
    if (_done != nullptr && (*_done)()) _loop.quit();
  }

 private:
  QEventLoop _loop;
  const std::function<bool()>* _done = nullptr;
};

// The calling thread's processor time.
std::chrono::nanoseconds threadTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

struct Pipeline {
  CameraDescription camera = SimulatedCameraFacility::phoneCameras()[1];
  ekyc_sdk::CameraFrame frame = frontFrame(camera);
  long long detections = 0;
  long long judgements = 0;
  EventWait wait;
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
        [this](const auto&, const auto&, bool, std::string_view, std::string_view, double) {
          ++detections;
          wait.wake();
        },
        [this](bool, std::string_view, std::string_view) {
          ++judgements;
          wait.wake();
        },
        screenThreadExecutor(), std::move(setup));
    // The workers' handshake arrives as an event; look again every few milliseconds.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [this] { wait.wake(); });
    look.start(5);
    wait.until([this] { return validation->workersReady(); }, 20000);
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
  // Until both models have loaded, a detection goes without a judgement: warm up first,
  // offering the frame again after each detection.
  QElapsedTimer warming;
  warming.start();
  while (pipeline.judgements == 0 && warming.elapsed() < 20000) {
    const long long detected = pipeline.detections;
    pipeline.validation->runDetect(pipeline.frame);
    pipeline.wait.until([&] { return pipeline.detections > detected || pipeline.judgements > 0; }, 1000);
  }
  if (pipeline.judgements == 0) {
    state.SkipWithError("the face photo was never judged");
    return;
  }
  for (auto _ : state) {
    const long long before = pipeline.judgements;
    pipeline.validation->runDetect(pipeline.frame);
    if (!pipeline.wait.until([&] { return pipeline.judgements > before; }, 20000)) {
      state.SkipWithError("a frame was never judged");
      return;
    }
  }
  state.counters["detections"] = static_cast<double>(pipeline.detections);
  state.counters["judgements"] = static_cast<double>(pipeline.judgements);
}
BENCHMARK(BM_FrameToJudgedResult1280x720)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// 150 frames at 30 fps on the real clock, as the camera hands them over while recording.
// Counters: detections and liveness judgements per second, the screen thread's processor
// time per frame over the whole stream (offering the frames, handling the workers'
// replies, the callbacks, the event loop itself) and the part of it spent in runDetect.
void BM_Stream30fpsFor5s1280x720(benchmark::State& state) {
  for (auto _ : state) {
    Pipeline pipeline(std::chrono::steady_clock::now);
    if (!pipeline.validation->workersReady()) {
      state.SkipWithError("the workers did not start");
      return;
    }
    const int frames = 150;
    int offered = 0;
    std::chrono::nanoseconds runDetectTime{0};
    QTimer camera;
    camera.setTimerType(Qt::PreciseTimer);
    QObject::connect(&camera, &QTimer::timeout, [&] {
      const auto start = std::chrono::steady_clock::now();
      pipeline.validation->runDetect(pipeline.frame);  // what the screen's frame consumer does
      runDetectTime += std::chrono::steady_clock::now() - start;
      if (++offered == frames) camera.stop();
      pipeline.wait.wake();
    });
    QElapsedTimer clock;
    clock.start();
    const auto screenStart = threadTime();
    camera.start(1000 / 30);
    pipeline.wait.until([&] { return offered == frames; }, 60000);
    const auto screenTime = threadTime() - screenStart;
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    state.counters["judged_detections_per_s"] = static_cast<double>(pipeline.detections) / seconds;
    state.counters["liveness_judgements_per_s"] = static_cast<double>(pipeline.judgements) / seconds;
    state.counters["screen_cpu_us_per_frame"] =
        std::chrono::duration<double, std::micro>(screenTime).count() / static_cast<double>(frames);
    state.counters["run_detect_us_per_frame"] =
        std::chrono::duration<double, std::micro>(runDetectTime).count() / static_cast<double>(frames);
  }
}
BENCHMARK(BM_Stream30fpsFor5s1280x720)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace ekyc
