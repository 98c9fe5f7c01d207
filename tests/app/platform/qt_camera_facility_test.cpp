// The Qt Multimedia facility on a machine without a webcam, and its frame mapping on
// frames made in memory (the webcam's own frames run through the conformance suite).
#include "app/platform/camera/qt_camera_facility.h"
#include "app/platform/camera/qt_camera_session.h"
#include "app/platform/camera/sensor_frame_encoder.h"
#include "camera_test_support.h"
#include "ekyc_sdk/utils/image_utils.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <gtest/gtest.h>

#include <cstring>

namespace ekyc {
namespace {

using testing::cameraErrorCodeOf;
using testing::runVoidTask;

constexpr QRgb kColor = qRgb(60, 170, 80);

// A frame of one colour in the given pixel format, with the strides Qt chose for it.
QVideoFrame solidFrame(QVideoFrameFormat::PixelFormat format) {
  QVideoFrame frame(QVideoFrameFormat(QSize(32, 16), format));
  EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
  const Yuv yuv = yuvForRgb(qRed(kColor), qGreen(kColor), qBlue(kColor));
  for (int plane = 0; plane < frame.planeCount(); ++plane) {
    std::uint8_t* bits = frame.bits(plane);
    const int size = frame.mappedBytes(plane);
    switch (format) {
      case QVideoFrameFormat::Format_NV12:
      case QVideoFrameFormat::Format_NV21: {
        if (plane == 0) {
          std::memset(bits, yuv.y, size);
          break;
        }
        const bool vFirst = format == QVideoFrameFormat::Format_NV21;
        for (int i = 0; i + 1 < size; i += 2) {
          bits[i] = vFirst ? yuv.v : yuv.u;
          bits[i + 1] = vFirst ? yuv.u : yuv.v;
        }
        break;
      }
      case QVideoFrameFormat::Format_YUV420P: std::memset(bits, plane == 0 ? yuv.y : plane == 1 ? yuv.u : yuv.v, size); break;
      case QVideoFrameFormat::Format_YV12: std::memset(bits, plane == 0 ? yuv.y : plane == 1 ? yuv.v : yuv.u, size); break;
      default:
        for (int i = 0; i + 3 < size; i += 4) {
          bits[i] = qBlue(kColor);
          bits[i + 1] = qGreen(kColor);
          bits[i + 2] = qRed(kColor);
          bits[i + 3] = 0xFF;
        }
    }
  }
  frame.unmap();
  return frame;
}

TEST(QtCameraFrames, EachPixelFormatMapsToALibraryFrameOfItsColour) {
  struct Case {
    QVideoFrameFormat::PixelFormat format;
    ekyc_sdk::ImageFormatGroup group;
    int pixelStride;
    int tolerance;
  };
  for (const Case& c : {Case{QVideoFrameFormat::Format_NV12, ekyc_sdk::ImageFormatGroup::yuv420, 2, 2},
                        Case{QVideoFrameFormat::Format_NV21, ekyc_sdk::ImageFormatGroup::yuv420, 2, 2},
                        Case{QVideoFrameFormat::Format_YUV420P, ekyc_sdk::ImageFormatGroup::yuv420, 1, 2},
                        Case{QVideoFrameFormat::Format_YV12, ekyc_sdk::ImageFormatGroup::yuv420, 1, 2},
                        Case{QVideoFrameFormat::Format_BGRX8888, ekyc_sdk::ImageFormatGroup::bgra8888, 4, 0},
                        // Anything else goes through Qt's own conversion to BGRA.
                        Case{QVideoFrameFormat::Format_RGBX8888, ekyc_sdk::ImageFormatGroup::bgra8888, 4, 0}}) {
    SCOPED_TRACE(QVideoFrameFormat::pixelFormatToString(c.format).toStdString());
    const auto frame = cameraFrameFromVideoFrame(solidFrame(c.format));
    ASSERT_EQ(frame.format, c.group);
    EXPECT_EQ(frame.width, 32);
    EXPECT_EQ(frame.planes.back().bytesPerPixel, c.pixelStride);
    const auto image = ekyc_sdk::ImageUtils::convertCameraImage(frame);
    ASSERT_TRUE(image);
    for (std::uint32_t pixel : image->pixels()) {
      if (c.format == QVideoFrameFormat::Format_RGBX8888) {
        // The frame's bytes were written as B, G, R: read as R, G, B they swap red and blue.
        ASSERT_EQ(ekyc_sdk::redOf(pixel), qBlue(kColor));
        continue;
      }
      ASSERT_LE(std::abs(ekyc_sdk::redOf(pixel) - qRed(kColor)), c.tolerance);
      ASSERT_LE(std::abs(ekyc_sdk::greenOf(pixel) - qGreen(kColor)), c.tolerance);
      ASSERT_LE(std::abs(ekyc_sdk::blueOf(pixel) - qBlue(kColor)), c.tolerance);
    }
  }
}

TEST(QtCameraFacility, ACameraThatIsNotThereFailsToInitialiseAndLeavesNothingOpen) {
  QtCameraFacility facility;
  const CameraDescription missing{QStringLiteral("no-such-camera"), CameraLensDirection::External, 0};
  for (const CameraDescription& camera : facility.availableCameras()) ASSERT_NE(camera.name, missing.name);
  auto controller = facility.createController(missing, ResolutionPreset::High, false);
  EXPECT_EQ(cameraErrorCodeOf(controller->initialize()), QStringLiteral("CameraNotFound"));
  EXPECT_FALSE(controller->isInitialized());
  runVoidTask(controller->release());
}

}  // namespace
}  // namespace ekyc
