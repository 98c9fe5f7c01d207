#include "app/platform/camera/camera_frame_packing.h"
#include "app/platform/camera/recording_folder.h"
#include "app/platform/camera/sdk_camera.h"
#include "app/platform/camera/simulated_camera_session.h"
#include "app/platform/operating_system.h"
#include "app/platform/simulated_camera_facility.h"
#include "camera_test_support.h"
#include "mp4_probe.h"
#include "ekyc_sdk/utils/image_utils.h"
#include "ekyc_sdk/utils/platform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace ekyc {
namespace {

using testing::cameraErrorCodeOf;
using testing::FrameCollector;
using testing::pumpFor;
using testing::pumpUntil;
using testing::runVoidTask;

constexpr QSize kSensor(96, 64);

// Largest channel difference between the converted frame (turned upright) and the scene.
int worstChannelError(const ekyc_sdk::RgbaImage& upright, const std::function<QRgb(int, int)>& expected) {
  int worst = 0;
  for (int y = 0; y < upright.height(); ++y) {
    for (int x = 0; x < upright.width(); ++x) {
      const std::uint32_t got = upright.pixel(x, y);
      const QRgb want = expected(x, y);
      worst = std::max({worst, std::abs(ekyc_sdk::redOf(got) - qRed(want)),
                        std::abs(ekyc_sdk::greenOf(got) - qGreen(want)), std::abs(ekyc_sdk::blueOf(got) - qBlue(want))});
    }
  }
  return worst;
}

class SimulatedCameraTest : public ::testing::Test {
 protected:
  SimulatedCameraTest() : facility(SimulatedCameraFacility::phoneCameras()) {
    facility.setSensorSize(kSensor);
    facility.setScene(std::make_shared<GeneratedScene>(false));
  }
  ~SimulatedCameraTest() override { setOperatingSystemOverride(std::nullopt); }

  std::unique_ptr<CameraController> open(const CameraDescription& camera) {
    auto controller = facility.createController(camera, ResolutionPreset::Low, false);
    runVoidTask(controller->initialize());
    return controller;
  }

  CameraFramePtr firstFrame(const CameraDescription& camera) {
    auto controller = open(camera);
    FrameCollector collected;
    controller->startImageStream(collected.consumer());
    EXPECT_TRUE(pumpUntil([&] { return !collected.frames.empty(); }));
    runVoidTask(controller->release());
    return collected.frames.empty() ? nullptr : collected.frames.front();
  }

  SimulatedCameraFacility facility;
};

TEST_F(SimulatedCameraTest, EveryLayoutConvertsToTheScenesPixelsOnBothSensors) {
  // The library's conversion, turned upright by the library as on Android, gives the
  // scene back within the rounding of its pixel formula.
  ekyc_sdk::setPlatform(ekyc_sdk::Platform::Android);
  const QSize upright = kSensor.transposed();
  for (const CameraDescription& camera : SimulatedCameraFacility::phoneCameras()) {
    for (FrameLayout layout : kAllFrameLayouts) {
      SCOPED_TRACE(camera.name.toStdString() + " " + frameLayoutName(layout).toStdString());
      facility.setFrameLayout(layout);
      const CameraFramePtr frame = firstFrame(camera);
      ASSERT_TRUE(frame);
      EXPECT_EQ(frame->width, kSensor.width());
      EXPECT_EQ(frame->height, kSensor.height());
      const auto image = ekyc_sdk::ImageUtils::convertCameraImage(*frame);
      ASSERT_TRUE(image);
      const auto turned = ekyc_sdk::uprightForPlatform(*image, toSdkCamera(camera));
      ASSERT_EQ(turned.width(), upright.width());
      const bool bgra = layout == FrameLayout::Bgra || layout == FrameLayout::PaddedBgra;
      EXPECT_LE(worstChannelError(turned, [&](int x, int y) { return GeneratedScene::stillColorAt(x, y, upright); }),
                bgra ? 0 : 2);
    }
  }
}

TEST_F(SimulatedCameraTest, LayoutsKeepTheirStridesAndEndAtTheLastValidByte) {
  struct Case {
    FrameLayout layout;
    int pixelStride;
    bool padded;
  };
  const int chromaWidth = kSensor.width() / 2;
  const int chromaHeight = kSensor.height() / 2;
  for (const Case& c : {Case{FrameLayout::I420, 1, false}, Case{FrameLayout::Nv12, 2, false},
                        Case{FrameLayout::Nv21, 2, false}, Case{FrameLayout::PaddedI420, 1, true},
                        Case{FrameLayout::PaddedNv21, 2, true}}) {
    SCOPED_TRACE(frameLayoutName(c.layout).toStdString());
    facility.setFrameLayout(c.layout);
    const CameraFramePtr frame = firstFrame(SimulatedCameraFacility::phoneCameras()[0]);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->planes.size(), 3u);
    for (int plane : {1, 2}) {
      const auto& chroma = frame->planes[plane];
      EXPECT_EQ(*chroma.bytesPerPixel, c.pixelStride);
      const int rowBytes = chromaWidth * c.pixelStride;
      EXPECT_EQ(chroma.bytesPerRow > rowBytes, c.padded);
      EXPECT_EQ(chroma.bytes.size(), planeExtent(chromaWidth, chromaHeight, chroma.bytesPerRow, c.pixelStride));
    }
  }
}

TEST_F(SimulatedCameraTest, ImageFileScenesPlayInTurnAndReachRunningCameras) {
  QTemporaryDir dir;
  QStringList paths;
  for (QRgb color : {qRgb(120, 30, 160), qRgb(30, 140, 140)}) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(color);
    paths << dir.filePath(QStringLiteral("scene%1.png").arg(paths.size()));
    ASSERT_TRUE(image.save(paths.back()));
  }
  QString error;
  EXPECT_FALSE(ImageFileScene::load({dir.filePath(QStringLiteral("missing.jpg"))}, 1, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("missing.jpg")));
  const auto scene = ImageFileScene::load(paths, 2, &error);
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->keyAt(0), 0);
  EXPECT_EQ(scene->keyAt(2), 1);
  EXPECT_EQ(scene->keyAt(4), 0);

  facility.setFrameLayout(FrameLayout::Bgra);
  auto controller = open(SimulatedCameraFacility::phoneCameras()[0]);
  FrameCollector collected;
  controller->startImageStream(collected.consumer());
  auto redOfLatest = [&] {
    if (collected.frames.empty()) return -1;
    return int(collected.frames.back()->planes[0].bytes[2]);  // B, G, R, A
  };
  ASSERT_TRUE(pumpUntil([&] { return redOfLatest() >= 0; }));  // the generated scene
  facility.setScene(scene);
  ASSERT_TRUE(pumpUntil([&] { return redOfLatest() == 120; }));
  ASSERT_TRUE(pumpUntil([&] { return redOfLatest() == 30; }));
  runVoidTask(controller->release());
}

TEST_F(SimulatedCameraTest, ASlowConsumerGetsTheNewestFrameAndNothingQueues) {
  facility.setScene(std::make_shared<GeneratedScene>(true));
  facility.setFramesPerSecond(200);
  auto controller = open(SimulatedCameraFacility::phoneCameras()[0]);
  const auto session = facility.lastSession();
  int calls = 0;
  long long playedAfterBlock = 0;
  controller->startImageStream([&](const CameraFramePtr&) {
    if (++calls == 1) {
      // The screen thread is busy for a while; the camera must not wait for it.
      const long long before = session->framesPlayed();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      playedAfterBlock = session->framesPlayed() - before;
    }
  });
  ASSERT_TRUE(pumpUntil([&] { return calls >= 2; }));
  EXPECT_GE(playedAfterBlock, 20) << "the camera thread was held back";
  EXPECT_GE(controller->relay().framesDropped(), std::uint64_t(playedAfterBlock - 2));
  // Everything pushed was delivered once or dropped; at most one frame waits.
  pumpFor(100);
  const auto pushed = controller->relay().framesPushed();
  const auto dropped = controller->relay().framesDropped();
  EXPECT_LE(pushed - dropped - std::uint64_t(calls), 1u);
  runVoidTask(controller->release());
}

TEST_F(SimulatedCameraTest, InjectedStreamAndRecordingFailures) {
  auto controller = open(SimulatedCameraFacility::phoneCameras()[0]);
  facility.setFailures({{}, CameraException(QStringLiteral("StreamFailed"), QStringLiteral("injected")),
                        CameraException(QStringLiteral("RecordingFailed"), QStringLiteral("injected"))});
  FrameCollector collected;
  EXPECT_EQ(cameraErrorCodeOf([&] { controller->startImageStream(collected.consumer()); }), QStringLiteral("StreamFailed"));
  EXPECT_FALSE(controller->isStreamingImages());
  EXPECT_EQ(cameraErrorCodeOf(controller->startVideoRecording()), QStringLiteral("RecordingFailed"));
  EXPECT_FALSE(controller->isRecordingVideo());
  // The camera itself stays usable once the failures are gone.
  facility.setFailures({});
  controller->startImageStream(collected.consumer());
  EXPECT_TRUE(pumpUntil([&] { return !collected.frames.empty(); }));
  runVoidTask(controller->startVideoRecording());
  pumpFor(100);
  const QString path = testing::runTask(controller->stopVideoRecording());
  EXPECT_TRUE(QFile::exists(path));
  runVoidTask(controller->release());
  QFile::remove(path);
}

TEST_F(SimulatedCameraTest, AStreamThatBreaksIsReportedOnceAndCanStartAgain) {
  auto controller = open(SimulatedCameraFacility::phoneCameras()[0]);
  QStringList errors;
  QObject::connect(controller.get(), &CameraController::errorOccurred,
                   [&](const QString& code, const QString&) { errors << code; });
  FrameCollector collected;
  controller->startImageStream(collected.consumer());
  ASSERT_TRUE(pumpUntil([&] { return !collected.frames.empty(); }));
  facility.breakRunningStream(CameraException(QStringLiteral("CameraDisconnected"), QStringLiteral("injected")));
  ASSERT_TRUE(pumpUntil([&] { return !errors.isEmpty(); }));
  EXPECT_EQ(errors, QStringList{QStringLiteral("CameraDisconnected")});
  EXPECT_FALSE(controller->isStreamingImages());
  EXPECT_TRUE(controller->isInitialized());
  const auto delivered = collected.frames.size();
  pumpFor(100);
  EXPECT_EQ(collected.frames.size(), delivered);
  controller->startImageStream(collected.consumer());
  EXPECT_TRUE(pumpUntil([&] { return collected.frames.size() > delivered; }));
  EXPECT_EQ(errors.size(), 1);
  runVoidTask(controller->release());
}

// A camera thread starved as on a loaded machine: each picture takes 300 ms to make, so a
// few frames come, late. The file still lasts from the recording's start to its stop.
TEST_F(SimulatedCameraTest, AStarvedCameraStillRecordsAsLongAsTheRecordingRan) {
  class SlowScene : public GeneratedScene {
   public:
    QImage frameAt(long long index, QSize size) const override {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return GeneratedScene::frameAt(index, size);
    }
    long long keyAt(long long) const override { return -1; }
  };
  facility.setScene(std::make_shared<SlowScene>());
  auto controller = open(SimulatedCameraFacility::phoneCameras()[1]);
  QElapsedTimer outer;
  outer.start();
  runVoidTask(controller->startVideoRecording());
  QElapsedTimer inner;
  inner.start();
  pumpFor(1500);
  const double atLeast = inner.elapsed() / 1000.0;
  const QString path = testing::runTask(controller->stopVideoRecording());
  const double atMost = outer.elapsed() / 1000.0;
  const auto video = testing::probeVideoFile(path);
  ASSERT_TRUE(video.readable);
  EXPECT_GE(video.seconds, atLeast - 0.01);
  EXPECT_LE(video.seconds, atMost + 1.0 / 30 + 0.01) << "a frame caught just before the stop lasts one frame";
  EXPECT_LE(video.frames, 7) << "the camera made a picture every 300 ms at best";
  EXPECT_EQ(video.frames, facility.lastSession()->framesRecorded());
  runVoidTask(controller->release());
  QFile::remove(path);
}

TEST_F(SimulatedCameraTest, ReleaseDuringRecordingRemovesTheUnfinishedFile) {
  auto controller = open(SimulatedCameraFacility::phoneCameras()[0]);
  runVoidTask(controller->startVideoRecording());
  pumpFor(100);
  const QString folder = RecordingFolder::path();
  const auto before = QDir(folder).entryList(QDir::Files).size();
  ASSERT_GE(before, 1);
  runVoidTask(controller->release());
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), before - 1);
}

TEST_F(SimulatedCameraTest, AsOnIosFramesAreUprightBgra) {
  setOperatingSystemOverride(OperatingSystem::iOS);
  facility.setFrameLayout(FrameLayout::PaddedNv21);  // AVFoundation gives BGRA whatever was asked
  const CameraFramePtr frame = firstFrame(SimulatedCameraFacility::phoneCameras()[1]);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->format, ekyc_sdk::ImageFormatGroup::bgra8888);
  const QSize upright = kSensor.transposed();
  EXPECT_EQ(frame->width, upright.width());
  const auto image = ekyc_sdk::ImageUtils::convertCameraImage(*frame);
  ASSERT_TRUE(image);
  EXPECT_EQ(worstChannelError(*image, [&](int x, int y) { return GeneratedScene::stillColorAt(x, y, upright); }), 0);
}

TEST(SdkCamera, TheLibrarySeesTheSameLensAndOrientation) {
  struct Case {
    CameraLensDirection lens;
    ekyc_sdk::CameraLensDirection sdkLens;
  };
  for (const Case& c : {Case{CameraLensDirection::Back, ekyc_sdk::CameraLensDirection::back},
                        Case{CameraLensDirection::Front, ekyc_sdk::CameraLensDirection::front},
                        Case{CameraLensDirection::External, ekyc_sdk::CameraLensDirection::external}}) {
    const auto sdk = toSdkCamera({QStringLiteral("cam-ế"), c.lens, 270});
    EXPECT_EQ(sdk.lensDirection, c.sdkLens);
    EXPECT_EQ(sdk.sensorOrientation, 270);
    EXPECT_EQ(sdk.name, "cam-ế");
  }
}

TEST(CameraFramePacking, PlanesShorterThanTheirLayoutAreRefused) {
  std::vector<std::uint8_t> luma(8 * 4), chroma(64);
  const CameraPlaneView y{luma.data(), luma.size(), 8, 1};
  const CameraPlaneView uv{chroma.data(), planeExtent(4, 2, 8, 2), 8, 2};
  EXPECT_EQ(packYuv420Frame(8, 4, y, uv, uv).format, ekyc_sdk::ImageFormatGroup::yuv420);
  struct Case {
    const char* what;
    CameraPlaneView y, u;
  };
  for (const Case& c : {Case{"luma short", {luma.data(), luma.size() - 1, 8, 1}, uv},
                        Case{"luma rows narrower than the image", {luma.data(), luma.size(), 7, 1}, uv},
                        Case{"chroma short", y, {chroma.data(), uv.size - 1, 8, 2}}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(packYuv420Frame(8, 4, c.y, c.u, uv).format, ekyc_sdk::ImageFormatGroup::unknown);
  }
  std::vector<std::uint8_t> bgra(40 * 3);
  EXPECT_EQ(packBgraFrame(8, 3, bgra.data(), bgra.size(), 40).planes[0].bytes.size(), 8u * 4 * 3);
  EXPECT_EQ(packBgraFrame(8, 3, bgra.data(), bgra.size() - 9, 40).format, ekyc_sdk::ImageFormatGroup::unknown);
}

}  // namespace
}  // namespace ekyc
