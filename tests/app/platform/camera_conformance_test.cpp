// What every camera facility must do, over the C++ interface the screens use. Runs on the
// simulated facility, and on Qt Multimedia when this machine has a webcam; the phone
// adapters run the same cases (docs/cameras).
#include "app/platform/camera/qt_camera_facility.h"
#include "app/platform/camera/recording_folder.h"
#include "app/platform/camera/simulated_camera_session.h"
#include "app/platform/simulated_camera_facility.h"
#include "camera_test_support.h"
#include "mp4_probe.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>

namespace ekyc {
namespace {

using testing::cameraErrorCodeOf;
using testing::FrameCollector;
using testing::pumpFor;
using testing::pumpUntil;
using testing::runTask;
using testing::runVoidTask;

// One facility under test, with what the cases need to know about it.
class CameraTarget {
 public:
  virtual ~CameraTarget() = default;
  virtual CameraFacility& facility() = 0;
  // Lets the next initialise take a while, where the facility can (its release then
  // lands during the initialise).
  virtual void slowDownOpening() {}
  // A camera whose initialise fails (an injected failure, or a camera that is not there).
  virtual CameraDescription cameraThatFailsToOpen() = 0;
  virtual void restoreOpening() {}
  // Whether the last controller's device is still open; nullopt when it cannot tell.
  virtual std::optional<bool> deviceOpen() { return std::nullopt; }
  // Frames the facility put into its last recording; nullopt when it cannot tell.
  virtual std::optional<int> framesRecorded() { return std::nullopt; }
  virtual int framesPerSecond() { return 30; }
};

class SimulatedTarget : public CameraTarget {
 public:
  SimulatedTarget() : _facility(SimulatedCameraFacility::phoneCameras()) {
    _facility.setSensorSize(QSize(320, 240));
    _facility.setFrameLayout(FrameLayout::PaddedNv21);
  }
  CameraFacility& facility() override { return _facility; }
  void slowDownOpening() override { _facility.setOpenDelay(150); }
  CameraDescription cameraThatFailsToOpen() override {
    _facility.setFailures({CameraException(QStringLiteral("CameraAccessDenied"), QStringLiteral("injected")), {}, {}});
    return SimulatedCameraFacility::phoneCameras()[0];
  }
  void restoreOpening() override {
    _facility.setFailures({});
    _facility.setOpenDelay(0);
  }
  std::optional<bool> deviceOpen() override {
    const auto session = _facility.lastSession();
    return session && session->isOpen();
  }
  std::optional<int> framesRecorded() override {
    const auto session = _facility.lastSession();
    return session ? std::optional<int>(session->framesRecorded()) : std::nullopt;
  }

 private:
  SimulatedCameraFacility _facility;
};

class QtWebcamTarget : public CameraTarget {
 public:
  CameraFacility& facility() override { return _facility; }
  CameraDescription cameraThatFailsToOpen() override {
    return {QStringLiteral("no-such-camera"), CameraLensDirection::External, 0};
  }

 private:
  QtCameraFacility _facility;
};

std::vector<std::string> targetNames() {
  std::vector<std::string> names{"Simulated"};
  // Qt's device list needs the application object, which does not exist yet here.
  if (std::filesystem::exists("/dev/video0")) names.push_back("QtWebcam");
  return names;
}

class CameraConformanceTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "Simulated") {
      target = std::make_unique<SimulatedTarget>();
    } else {
      target = std::make_unique<QtWebcamTarget>();
    }
    cameras = target->facility().availableCameras();
    ASSERT_FALSE(cameras.empty());
  }

  std::unique_ptr<CameraController> openController(const CameraDescription& camera) {
    auto controller = target->facility().createController(camera, ResolutionPreset::Low, false);
    runVoidTask(controller->initialize());
    return controller;
  }

  std::unique_ptr<CameraTarget> target;
  std::vector<CameraDescription> cameras;
};

TEST_P(CameraConformanceTest, OpensStreamsAndReleasesTwice) {
  auto controller = target->facility().createController(cameras[0], ResolutionPreset::Low, false);
  EXPECT_FALSE(controller->isInitialized());
  EXPECT_FALSE(controller->audioEnabled());
  runVoidTask(controller->initialize());
  ASSERT_TRUE(controller->isInitialized());
  EXPECT_GT(controller->previewAspectRatio(), 0.0);
  EXPECT_DOUBLE_EQ(controller->previewAspectRatio(),
                   double(controller->previewSize().width()) / controller->previewSize().height());

  FrameCollector collected;
  controller->startImageStream(collected.consumer());
  EXPECT_TRUE(controller->isStreamingImages());
  ASSERT_TRUE(pumpUntil([&] { return collected.frames.size() >= 3; }));
  ASSERT_TRUE(pumpUntil([&] { return controller->previewFrame().isValid(); }));
  for (const auto& frame : collected.frames) {
    ASSERT_TRUE(frame->format == ekyc_sdk::ImageFormatGroup::yuv420 ||
                frame->format == ekyc_sdk::ImageFormatGroup::bgra8888);
    EXPECT_GT(frame->width, 0);
    EXPECT_GT(frame->height, 0);
    if (frame->format == ekyc_sdk::ImageFormatGroup::yuv420) {
      ASSERT_EQ(frame->planes.size(), 3u);
      EXPECT_EQ(frame->planes[0].bytesPerRow, frame->width);
    }
  }

  controller->stopImageStream();
  EXPECT_FALSE(controller->isStreamingImages());
  const auto beforeStop = collected.frames.size();
  pumpFor(150);
  EXPECT_EQ(collected.frames.size(), beforeStop) << "frames after the stream stopped";
  controller->startImageStream(collected.consumer());
  ASSERT_TRUE(pumpUntil([&] { return collected.frames.size() > beforeStop; }));

  runVoidTask(controller->release());
  EXPECT_EQ(controller->state(), CameraController::State::Released);
  EXPECT_FALSE(controller->isStreamingImages());
  if (auto open = target->deviceOpen()) {
    EXPECT_FALSE(*open);
  }
  const auto delivered = collected.frames.size();
  pumpFor(150);
  EXPECT_EQ(collected.frames.size(), delivered) << "frames after release";
  runVoidTask(controller->release());  // a second release is harmless
  EXPECT_EQ(cameraErrorCodeOf(controller->initialize()), QStringLiteral("CameraReleased"));
}

TEST_P(CameraConformanceTest, SwitchesCamerasBackAndForth) {
  // The screens release one controller and make the next for the other camera.
  const CameraDescription first = cameras[0];
  const CameraDescription second = cameras.size() > 1 ? cameras[1] : cameras[0];
  for (const CameraDescription& camera : {first, second, first}) {
    SCOPED_TRACE(camera.name.toStdString());
    auto controller = openController(camera);
    EXPECT_EQ(controller->description(), camera);
    FrameCollector collected;
    controller->startImageStream(collected.consumer());
    ASSERT_TRUE(pumpUntil([&] { return !collected.frames.empty(); }));
    runVoidTask(controller->release());
  }
}

TEST_P(CameraConformanceTest, RecordsAPlayableMp4WithoutSound) {
  auto controller = openController(cameras[0]);
  FrameCollector collected;
  controller->startImageStream(collected.consumer());  // the liveness screen streams while recording
  runVoidTask(controller->prepareForVideoRecording());
  runVoidTask(controller->startVideoRecording());
  EXPECT_TRUE(controller->isRecordingVideo());
  EXPECT_EQ(cameraErrorCodeOf(controller->startVideoRecording()), QStringLiteral("AlreadyRecording"));
  QElapsedTimer recording;
  recording.start();
  pumpFor(700);
  const QString path = runTask(controller->stopVideoRecording());
  const double recordedSeconds = recording.elapsed() / 1000.0;
  EXPECT_FALSE(controller->isRecordingVideo());
  EXPECT_FALSE(collected.frames.empty());

  EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(RecordingFolder::path()).absoluteFilePath());
  const auto video = testing::probeVideoFile(path);
  ASSERT_TRUE(video.readable) << path.toStdString();
  EXPECT_EQ(video.videoStreams, 1);
  EXPECT_EQ(video.audioStreams, 0);
  EXPECT_GT(video.frames, 5);
  // Frames are stamped by their capture time, as a phone's recorder does: the file lasts at
  // least its frames at the nominal rate, and longer when frames were dropped, but never
  // longer than the recording.
  const double frame = 1.0 / target->framesPerSecond();
  EXPECT_GE(video.seconds, video.frames * frame - 1.5 * frame);
  EXPECT_LE(video.seconds, recordedSeconds + 1.5 * frame);
  if (auto recorded = target->framesRecorded()) {
    EXPECT_EQ(video.frames, *recorded);
  }

  EXPECT_EQ(cameraErrorCodeOf(controller->stopVideoRecording()), QStringLiteral("NotRecording"));
  runVoidTask(controller->release());
  QFile::remove(path);
}

TEST_P(CameraConformanceTest, ReleaseDuringInitialiseClosesTheCamera) {
  target->slowDownOpening();
  auto controller = target->facility().createController(cameras[0], ResolutionPreset::Low, false);
  auto initialising = controller->initialize();
  runVoidTask(controller->release());
  EXPECT_EQ(cameraErrorCodeOf(std::move(initialising)), QStringLiteral("CameraReleased"));
  EXPECT_EQ(controller->state(), CameraController::State::Released);
  if (auto open = target->deviceOpen()) {
    EXPECT_FALSE(*open);
  }
  runVoidTask(controller->release());
}

TEST_P(CameraConformanceTest, DestroyingTheControllerDuringInitialiseIsSafe) {
  // A screen that goes away while its camera opens: the initialise goes on without it.
  target->slowDownOpening();
  auto controller = target->facility().createController(cameras[0], ResolutionPreset::Low, false);
  auto initialising = controller->initialize();
  controller.reset();
  EXPECT_EQ(cameraErrorCodeOf(std::move(initialising)), QStringLiteral("CameraReleased"));
  if (auto open = target->deviceOpen()) {
    ASSERT_TRUE(pumpUntil([&] { return !*target->deviceOpen(); }));
  }
}

TEST_P(CameraConformanceTest, AConsumerMayReleaseAndDropTheCameraFromItsOwnCall) {
  // A screen that leaves on a frame: stops, releases and forgets the camera right there.
  auto controller = openController(cameras[0]);
  int calls = 0;
  QCoro::Task<> releasing;
  controller->startImageStream([&](const CameraFramePtr&) {
    ++calls;
    controller->stopImageStream();
    releasing = controller->release();
    controller.reset();
  });
  ASSERT_TRUE(pumpUntil([&] { return !controller; }));
  pumpFor(100);
  EXPECT_EQ(calls, 1);
  if (auto open = target->deviceOpen()) {
    EXPECT_FALSE(*open);
  }
}

TEST_P(CameraConformanceTest, StreamOrRecordBeforeInitialiseIsAnError) {
  auto controller = target->facility().createController(cameras[0], ResolutionPreset::Low, false);
  FrameCollector collected;
  EXPECT_EQ(cameraErrorCodeOf([&] { controller->startImageStream(collected.consumer()); }),
            QStringLiteral("CameraNotInitialized"));
  EXPECT_EQ(cameraErrorCodeOf(controller->prepareForVideoRecording()), QStringLiteral("CameraNotInitialized"));
  EXPECT_EQ(cameraErrorCodeOf(controller->startVideoRecording()), QStringLiteral("CameraNotInitialized"));
  EXPECT_EQ(cameraErrorCodeOf(controller->stopVideoRecording()), QStringLiteral("NotRecording"));
  runVoidTask(controller->release());
}

TEST_P(CameraConformanceTest, AFailedInitialiseIsReportedAndLeavesNothingOpen) {
  auto controller = target->facility().createController(target->cameraThatFailsToOpen(), ResolutionPreset::Low, false);
  const QString code = cameraErrorCodeOf(controller->initialize());
  EXPECT_FALSE(code.isEmpty());
  EXPECT_NE(code, QStringLiteral("CameraReleased"));
  EXPECT_FALSE(controller->isInitialized());
  if (auto open = target->deviceOpen()) {
    EXPECT_FALSE(*open);
  }
  FrameCollector collected;
  EXPECT_EQ(cameraErrorCodeOf([&] { controller->startImageStream(collected.consumer()); }),
            QStringLiteral("CameraNotInitialized"));
  runVoidTask(controller->release());

  target->restoreOpening();
  auto working = openController(cameras[0]);
  EXPECT_TRUE(working->isInitialized());
  runVoidTask(working->release());
}

INSTANTIATE_TEST_SUITE_P(Facilities, CameraConformanceTest, ::testing::ValuesIn(targetNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace ekyc
