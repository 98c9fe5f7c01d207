#include "camera_frame_preview.h"

#include "ekyc_sdk/utils/image_utils.h"

#include <QVideoFrameFormat>

#include <cstring>

namespace ekyc {

QVideoFrame uprightPreviewOf(const ekyc_sdk::CameraFrame& frame) {
  auto converted = ekyc_sdk::ImageUtils::convertCameraImage(frame);
  if (!converted) return {};
  const ekyc_sdk::RgbaImage upright = frame.rotation ? converted->rotatedClockwise(frame.rotation) : std::move(*converted);
  // RgbaImage keeps R, G, B, A in memory order, which is Qt's RGBX8888.
  QVideoFrame preview(QVideoFrameFormat(QSize(upright.width(), upright.height()), QVideoFrameFormat::Format_RGBX8888));
  if (!preview.map(QVideoFrame::WriteOnly)) return {};
  const std::size_t rowBytes = static_cast<std::size_t>(upright.width()) * 4;
  for (int y = 0; y < upright.height(); ++y) {
    std::memcpy(preview.bits(0) + static_cast<qsizetype>(y) * preview.bytesPerLine(0),
                upright.pixels().data() + static_cast<std::size_t>(y) * upright.width(), rowBytes);
  }
  preview.unmap();
  return preview;
}

}  // namespace ekyc
