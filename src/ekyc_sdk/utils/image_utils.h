#pragma once

#include "ekyc_sdk/utils/camera_frame.h"
#include "ekyc_sdk/utils/rgba_image.h"
#include "ekyc_sdk/utils/sdk_config.h"

#include <cstdint>
#include <optional>

namespace ekyc_sdk {

// Camera frame to RGBA image, and the cut-out under the guide frame. Stateless.
// A frame whose planes hold fewer bytes than its size and strides need converts to
// nothing, as does a frame in a format other than YUV 4:2:0 or BGRA 8888.
class ImageUtils {
 public:
  static std::optional<RgbaImage> convertCameraImage(const CameraFrame& frame);
  static std::optional<RgbaImage> convertYUV420ToImage(const CameraFrame& frame);
  static std::uint32_t yuv2rgb(int y, int u, int v);
  static std::optional<RgbaImage> convertBGRA8888ToImage(const CameraFrame& frame);
  static RgbaImage cropImage(const RgbaImage& image, const SdkConfig& sdkConfig);
};

// The guide-frame rectangle in image pixels, before it is clamped to the image.
struct CropRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const CropRect&) const = default;
};

CropRect guideFrameRect(int imageWidth, int imageHeight, const SdkConfig& sdkConfig);

// Android images are turned upright by the sensor orientation; iOS images already are.
RgbaImage uprightForPlatform(RgbaImage image, const CameraDescription& camera);

}  // namespace ekyc_sdk
