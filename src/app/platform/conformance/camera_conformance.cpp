#include "camera_conformance.h"

#include "../camera/recording_folder.h"
#include "bounded_wait.h"
#include "frame_checks.h"
#include "video_probe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <map>

namespace ekyc::conformance {
namespace {

// Failures of one case, as lines.
struct Checks {
  CaseResult& result;
  void expect(bool condition, const std::string& failure) {
    if (!condition) result.failures.push_back(failure);
  }
};

std::string text(const QString& value) { return value.toStdString(); }

// The code a call ended with: empty when it ended without a CameraException.
template <class T>
std::string errorCodeOf(QCoro::Task<T> task, int timeoutMs) {
  try {
    awaitBounded(std::move(task), timeoutMs, "the call");
  } catch (const CameraException& error) {
    return text(error.code());
  }
  return {};
}

std::string errorCodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const CameraException& error) {
    return text(error.code());
  }
  return {};
}

struct Collector {
  std::vector<CameraFramePtr> frames;
  CameraFrameRelay::FrameConsumer consumer() {
    return [this](const CameraFramePtr& frame) { frames.push_back(frame); };
  }
};

class Case {
 public:
  Case(CameraTarget& target, const Options& options, CaseResult& result)
      : target(target), options(options), result(result), checks{result} {
    cameras = target.facility().availableCameras();
    if (cameras.empty()) throw CameraException(QStringLiteral("NoCamera"), QStringLiteral("the facility lists no camera"));
  }

  std::unique_ptr<CameraController> openController(const CameraDescription& camera) {
    auto controller = target.facility().createController(camera, ResolutionPreset::Low, false);
    awaitBounded(controller->initialize(), options.stepTimeoutMs, "initialize");
    return controller;
  }
  void release(CameraController& controller) { awaitBounded(controller.release(), options.stepTimeoutMs, "release"); }
  bool waitUntil(const std::function<bool()>& condition) { return pumpUntil(condition, options.stepTimeoutMs); }
  void expectDeviceClosed(const std::string& when) {
    if (auto open = target.deviceOpen()) checks.expect(!*open, "the device is still open " + when);
  }

  CameraTarget& target;
  const Options& options;
  CaseResult& result;
  Checks checks;
  std::vector<CameraDescription> cameras;
};

// Every frame checked for the library, their timestamps strictly increasing.
void checkFrames(Case& c, const std::vector<CameraFramePtr>& frames, const CameraDescription& camera) {
  std::map<std::string, int> firstFrameOf;  // each kind of problem once, at its first frame
  long long lastTimestamp = -1;
  for (size_t index = 0; index < frames.size(); ++index) {
    for (const std::string& problem : frameProblems(*frames[index], camera)) {
      if (!firstFrameOf.count(problem)) firstFrameOf[problem] = static_cast<int>(index);
    }
    const long long timestamp = frames[index]->timestampUs;
    if (timestamp < 0) {
      firstFrameOf.emplace("frames carry no timestamp", static_cast<int>(index));
    } else if (timestamp <= lastTimestamp) {
      firstFrameOf.emplace("timestamps do not increase (" + std::to_string(lastTimestamp) + " us, then " +
                               std::to_string(timestamp) + " us)",
                           static_cast<int>(index));
    }
    lastTimestamp = timestamp;
  }
  for (const auto& [problem, index] : firstFrameOf) {
    c.checks.expect(false, "frame " + std::to_string(index) + " (" + std::to_string(frames[index]->width) + "x" +
                               std::to_string(frames[index]->height) + "): " + problem);
  }
}

void streamsFramesTheLibraryTakes(Case& c) {
  auto controller = c.target.facility().createController(c.cameras[0], ResolutionPreset::Low, false);
  c.checks.expect(!controller->isInitialized(), "a new controller says it is initialised");
  awaitBounded(controller->initialize(), c.options.stepTimeoutMs, "initialize");
  c.checks.expect(controller->isInitialized(), "initialise returned but the controller is not ready");
  const QSize size = controller->previewSize();
  c.checks.expect(!size.isEmpty(), "no preview size after initialise");

  Collector collected;
  controller->startImageStream(collected.consumer());
  const auto wanted = static_cast<size_t>(std::max(1, c.options.framesToCheck));
  if (!c.waitUntil([&] { return collected.frames.size() >= wanted; })) {
    c.checks.expect(false, "only " + std::to_string(collected.frames.size()) + " of " + std::to_string(wanted) +
                               " frames arrived in " + std::to_string(c.options.stepTimeoutMs) + " ms");
  }
  c.checks.expect(c.waitUntil([&] { return controller->previewFrame().isValid(); }), "no preview picture arrived");
  checkFrames(c, collected.frames, c.cameras[0]);
  if (!collected.frames.empty()) {
    const auto& first = *collected.frames.front();
    c.checks.expect(QSize(first.width, first.height) == size,
                    "frames are " + std::to_string(first.width) + "x" + std::to_string(first.height) +
                        ", the preview size " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
    c.result.detail = std::to_string(collected.frames.size()) + " frames of " + std::to_string(first.width) + "x" +
                      std::to_string(first.height);
  }
  c.release(*controller);
}

void keepsItsFrameRate(Case& c) {
  auto controller = c.openController(c.cameras[0]);
  Collector collected;
  controller->startImageStream(collected.consumer());
  c.waitUntil([&] { return !collected.frames.empty(); });
  const auto pushedBefore = controller->relay().framesPushed();
  const size_t deliveredBefore = collected.frames.size();
  QElapsedTimer timer;
  timer.start();
  pumpFor(1000);
  const double seconds = timer.elapsed() / 1000.0;
  const double pushedRate = double(controller->relay().framesPushed() - pushedBefore) / seconds;
  // The camera's own clock, over the frames that reached the screen.
  double clockRate = 0;
  const auto& frames = collected.frames;
  if (frames.size() > deliveredBefore + 1 && frames.back()->timestampUs > frames[deliveredBefore]->timestampUs) {
    clockRate = double(frames.size() - deliveredBefore - 1) * 1e6 /
                double(frames.back()->timestampUs - frames[deliveredBefore]->timestampUs);
  }
  char detail[96];
  std::snprintf(detail, sizeof detail, "%.1f frames/s pushed, %.1f/s delivered by the camera's clock", pushedRate, clockRate);
  c.result.detail = detail;
  c.checks.expect(pushedRate >= c.options.minFramesPerSecond,
                  std::string(detail) + ": less than " + std::to_string(int(c.options.minFramesPerSecond)) + " frames/s");
  controller->stopImageStream();
  const auto afterStop = collected.frames.size();
  pumpFor(150);
  c.checks.expect(collected.frames.size() == afterStop, "frames arrived after the stream stopped");
  controller->startImageStream(collected.consumer());
  c.checks.expect(c.waitUntil([&] { return collected.frames.size() > afterStop; }), "no frames after the stream started again");
  c.release(*controller);
}

void releasesOnceAndForAll(Case& c) {
  auto controller = c.openController(c.cameras[0]);
  Collector collected;
  controller->startImageStream(collected.consumer());
  c.waitUntil([&] { return !collected.frames.empty(); });
  c.release(*controller);
  c.checks.expect(controller->state() == CameraController::State::Released, "the controller is not released after release");
  c.checks.expect(!controller->isStreamingImages(), "still streaming after release");
  c.expectDeviceClosed("after release");
  const auto delivered = collected.frames.size();
  pumpFor(150);
  c.checks.expect(collected.frames.size() == delivered, "frames arrived after release");
  c.release(*controller);  // a second release is harmless
  const std::string code = errorCodeOf(controller->initialize(), c.options.stepTimeoutMs);
  c.checks.expect(code == "CameraReleased", "initialise after release ended with \"" + code + "\", not CameraReleased");
}

void switchesCamerasBackAndForth(Case& c) {
  const CameraDescription first = c.cameras[0];
  const CameraDescription second = c.cameras.size() > 1 ? c.cameras[1] : c.cameras[0];
  for (const CameraDescription& camera : {first, second, first}) {
    auto controller = c.openController(camera);
    c.checks.expect(controller->description() == camera, "the controller describes another camera");
    Collector collected;
    controller->startImageStream(collected.consumer());
    c.checks.expect(c.waitUntil([&] { return !collected.frames.empty(); }), "no frames from " + text(camera.name));
    checkFrames(c, collected.frames, camera);
    c.release(*controller);
  }
  c.result.detail = std::to_string(c.cameras.size()) + " cameras";
}

void recordsAPlayableMp4(Case& c) {
  auto controller = c.openController(c.cameras[0]);
  Collector collected;
  controller->startImageStream(collected.consumer());  // the liveness screen streams while recording
  awaitBounded(controller->prepareForVideoRecording(), c.options.stepTimeoutMs, "prepareForVideoRecording");
  // The file spans the recording from its start to its stop, which happen somewhere inside
  // those two calls, and on a busy machine the calls themselves take a while: the file must
  // last at least the time between the calls and at most the time around them.
  QElapsedTimer around;
  around.start();
  awaitBounded(controller->startVideoRecording(), c.options.stepTimeoutMs, "startVideoRecording");
  QElapsedTimer recorded;
  recorded.start();
  c.checks.expect(controller->isRecordingVideo(), "not recording after startVideoRecording");
  const std::string again = errorCodeOf(controller->startVideoRecording(), c.options.stepTimeoutMs);
  c.checks.expect(again == "AlreadyRecording", "a second start ended with \"" + again + "\", not AlreadyRecording");
  pumpFor(c.options.recordingMs);
  const double wallSeconds = recorded.elapsed() / 1000.0;
  const QString path = awaitBounded(controller->stopVideoRecording(), c.options.stepTimeoutMs, "stopVideoRecording");
  const double outerSeconds = around.elapsed() / 1000.0;
  c.checks.expect(!controller->isRecordingVideo(), "still recording after stopVideoRecording");
  c.checks.expect(!collected.frames.empty(), "the stream gave no frames while recording");
  c.checks.expect(QFileInfo(path).absolutePath() == QFileInfo(RecordingFolder::path()).absoluteFilePath(),
                  "the video is not in the recording folder: " + text(path));

  const VideoFileInfo video = probeVideoFile(path);
  if (!video.readable) {
    c.checks.expect(false, "the video " + text(path) + " does not play (libavformat cannot read it)");
  } else {
    c.checks.expect(video.videoStreams == 1, std::to_string(video.videoStreams) + " video streams, not 1");
    c.checks.expect(video.audioStreams == 0, "the video has sound");
    c.checks.expect(video.frames > 0, "the video has no frames");
    const double framePeriod = video.frames > 0 && video.seconds > 0 ? video.seconds / video.frames : 0;
    const double shortest = wallSeconds * (1 - c.options.recordingTolerance) - framePeriod;
    const double longest = outerSeconds * (1 + c.options.recordingTolerance) + framePeriod;
    char detail[160];
    std::snprintf(detail, sizeof detail, "%.3f s video for %.3f s recorded (%.3f s with the start and stop calls), %d frames, %s",
                  video.seconds, wallSeconds, outerSeconds, video.frames, qPrintable(video.codec));
    c.result.detail = detail;
    c.checks.expect(video.seconds >= shortest && video.seconds <= longest,
                    std::string(detail) + ": more than " + std::to_string(int(c.options.recordingTolerance * 100)) +
                        " % outside those times");
    if (auto frames = c.target.framesRecorded()) {
      c.checks.expect(video.frames == *frames, "the file has " + std::to_string(video.frames) + " frames, the camera recorded " +
                                                   std::to_string(*frames));
    }
  }
  const std::string stopAgain = errorCodeOf(controller->stopVideoRecording(), c.options.stepTimeoutMs);
  c.checks.expect(stopAgain == "NotRecording", "a second stop ended with \"" + stopAgain + "\", not NotRecording");
  c.release(*controller);
  QFile::remove(path);
}

void releaseDuringInitialiseClosesTheCamera(Case& c) {
  c.target.slowDownOpening();
  auto controller = c.target.facility().createController(c.cameras[0], ResolutionPreset::Low, false);
  auto initialising = controller->initialize();
  c.release(*controller);
  const std::string code = errorCodeOf(std::move(initialising), c.options.stepTimeoutMs);
  c.checks.expect(code == "CameraReleased", "the initialise ended with \"" + code + "\", not CameraReleased");
  c.checks.expect(controller->state() == CameraController::State::Released, "the controller is not released");
  c.expectDeviceClosed("after a release during initialise");
  c.release(*controller);
}

void destroyingTheControllerDuringInitialiseIsSafe(Case& c) {
  c.target.slowDownOpening();
  auto controller = c.target.facility().createController(c.cameras[0], ResolutionPreset::Low, false);
  auto initialising = controller->initialize();
  controller.reset();
  const std::string code = errorCodeOf(std::move(initialising), c.options.stepTimeoutMs);
  c.checks.expect(code == "CameraReleased", "the initialise ended with \"" + code + "\", not CameraReleased");
  if (c.target.deviceOpen()) {
    c.checks.expect(c.waitUntil([&] { return !*c.target.deviceOpen(); }), "the device stayed open");
  }
}

void aConsumerMayReleaseTheCameraFromItsOwnCall(Case& c) {
  auto controller = c.openController(c.cameras[0]);
  int calls = 0;
  QCoro::Task<> releasing;
  controller->startImageStream([&](const CameraFramePtr&) {
    ++calls;
    controller->stopImageStream();
    releasing = controller->release();
    controller.reset();
  });
  c.checks.expect(c.waitUntil([&] { return !controller; }), "no frame arrived");
  pumpFor(100);
  c.checks.expect(calls == 1, std::to_string(calls) + " frames reached a consumer that stopped at the first");
  c.expectDeviceClosed("after the consumer released it");
}

void streamOrRecordBeforeInitialiseIsAnError(Case& c) {
  auto controller = c.target.facility().createController(c.cameras[0], ResolutionPreset::Low, false);
  Collector collected;
  const auto expectCode = [&](const std::string& what, const std::string& code, const std::string& wanted) {
    c.checks.expect(code == wanted, what + " ended with \"" + code + "\", not " + wanted);
  };
  expectCode("a stream before initialise", errorCodeOf([&] { controller->startImageStream(collected.consumer()); }),
             "CameraNotInitialized");
  expectCode("prepare before initialise", errorCodeOf(controller->prepareForVideoRecording(), c.options.stepTimeoutMs),
             "CameraNotInitialized");
  expectCode("a recording before initialise", errorCodeOf(controller->startVideoRecording(), c.options.stepTimeoutMs),
             "CameraNotInitialized");
  expectCode("a stop before initialise", errorCodeOf(controller->stopVideoRecording(), c.options.stepTimeoutMs),
             "NotRecording");
  c.release(*controller);
}

void aFailedInitialiseLeavesNothingOpen(Case& c) {
  auto controller = c.target.facility().createController(c.target.cameraThatFailsToOpen(), ResolutionPreset::Low, false);
  const std::string code = errorCodeOf(controller->initialize(), c.options.stepTimeoutMs);
  c.checks.expect(!code.empty() && code != "CameraReleased",
                  "opening a camera that cannot open ended with \"" + code + "\", not the facility's own error");
  c.result.detail = "its error: " + code;
  c.checks.expect(!controller->isInitialized(), "the controller says it is initialised");
  c.expectDeviceClosed("after a failed initialise");
  Collector collected;
  const std::string stream = errorCodeOf([&] { controller->startImageStream(collected.consumer()); });
  c.checks.expect(stream == "CameraNotInitialized", "a stream after the failure ended with \"" + stream + "\"");
  c.release(*controller);

  c.target.restoreOpening();
  auto working = c.openController(c.cameras[0]);
  c.checks.expect(working->isInitialized(), "a working camera did not open after the failure");
  c.release(*working);
}

using CaseFunction = void (*)(Case&);
const std::vector<std::pair<std::string, CaseFunction>>& allCases() {
  static const std::vector<std::pair<std::string, CaseFunction>> cases{
      {"StreamsFramesTheLibraryTakes", streamsFramesTheLibraryTakes},
      {"KeepsItsFrameRate", keepsItsFrameRate},
      {"ReleasesOnceAndForAll", releasesOnceAndForAll},
      {"SwitchesCamerasBackAndForth", switchesCamerasBackAndForth},
      {"RecordsAPlayableMp4", recordsAPlayableMp4},
      {"ReleaseDuringInitialiseClosesTheCamera", releaseDuringInitialiseClosesTheCamera},
      {"DestroyingTheControllerDuringInitialiseIsSafe", destroyingTheControllerDuringInitialiseIsSafe},
      {"AConsumerMayReleaseTheCameraFromItsOwnCall", aConsumerMayReleaseTheCameraFromItsOwnCall},
      {"StreamOrRecordBeforeInitialiseIsAnError", streamOrRecordBeforeInitialiseIsAnError},
      {"AFailedInitialiseLeavesNothingOpen", aFailedInitialiseLeavesNothingOpen},
  };
  return cases;
}

class PlainTarget : public CameraTarget {
 public:
  explicit PlainTarget(std::unique_ptr<CameraFacility> facility) : _facility(std::move(facility)) {}
  CameraFacility& facility() override { return *_facility; }

 private:
  std::unique_ptr<CameraFacility> _facility;
};

}  // namespace

CameraDescription CameraTarget::cameraThatFailsToOpen() {
  return {QStringLiteral("no-such-camera"), CameraLensDirection::External, 0};
}

std::unique_ptr<CameraTarget> targetOf(std::unique_ptr<CameraFacility> facility) {
  return std::make_unique<PlainTarget>(std::move(facility));
}

int Report::failed() const {
  int count = 0;
  for (const auto& result : cases) count += result.passed() ? 0 : 1;
  return count;
}

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  for (const auto& entry : allCases()) names.push_back(entry.first);
  return names;
}

Report runCameraConformance(const TargetFactory& factory, const Options& options,
                            const std::function<void(const std::string&)>& print) {
  Report report;
  for (const auto& [name, run] : allCases()) {
    if (!options.cases.empty() && std::find(options.cases.begin(), options.cases.end(), name) == options.cases.end()) {
      continue;
    }
    CaseResult result{name, {}, {}};
    try {
      auto target = factory();
      if (!target) throw CameraException(QStringLiteral("NoTarget"), QStringLiteral("the factory made no facility"));
      Case running(*target, options, result);
      run(running);
    } catch (const CameraException& error) {
      result.failures.push_back("camera error " + text(error.code()) + ": " + text(error.description()));
    } catch (const std::exception& error) {
      result.failures.push_back(error.what());
    }
    if (print) {
      if (result.passed()) {
        print("PASS " + name + (result.detail.empty() ? "" : " (" + result.detail + ")"));
      } else {
        for (const auto& failure : result.failures) print("FAIL " + name + ": " + failure);
      }
    }
    report.cases.push_back(std::move(result));
  }
  if (print) print(std::to_string(report.passed()) + " passed, " + std::to_string(report.failed()) + " failed");
  return report;
}

}  // namespace ekyc::conformance
