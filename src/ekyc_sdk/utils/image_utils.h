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

  // The same into images the caller keeps between frames (see RgbaImage::cropInto); false,
  // with `into` left as it was or resized, when the frame converts to nothing.
  static bool convertCameraImageInto(const CameraFrame& frame, RgbaImage& into);
  static bool convertYUV420Into(const CameraFrame& frame, RgbaImage& into);
  static bool convertBGRA8888Into(const CameraFrame& frame, RgbaImage& into);
  static void cropImageInto(const RgbaImage& image, const SdkConfig& sdkConfig, RgbaImage& into);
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
bool needsTurning(const CameraDescription& camera);

// The steps every judged frame takes: convert, turn upright on Android, cut out the guide
// frame. Keeps the sideways image between frames, so a stream of same-sized frames into
// the same targets allocates nothing. One per thread.
class FramePreparer {
 public:
  // False when the frame converts to nothing (logged); the targets are then not valid.
  bool prepare(const CameraFrame& frame, const SdkConfig& sdkConfig, RgbaImage& upright, RgbaImage& crop);

 private:
  RgbaImage _sideways;
};

}  // namespace ekyc_sdk
