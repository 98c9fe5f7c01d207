#include "ekyc_sdk/utils/image_utils.h"

#include "ekyc_sdk/utils/log.h"
#include "ekyc_sdk/utils/platform.h"
#include "ekyc_sdk/utils/rounding.h"

#include <algorithm>
#include <cmath>

namespace ekyc_sdk {
namespace {

// r, g and b are y plus a chroma term; each term is (numerator + half) >> shift, which is
// the exact real formula rounded half up. Half up and half away from zero differ only
// below zero, where the result clamps to 0 either way.
constexpr int redTerm(int v) { return (1436 * v - 179 * 1024 + 512) >> 10; }
constexpr int greenTerm(int u, int v) { return (135 * 131072 + 65536 - 46549 * u - 93604 * v) >> 17; }
constexpr int blueTerm(int u) { return (1814 * u - 227 * 1024 + 512) >> 10; }

constexpr std::uint32_t clampChannel(int value) {
  return static_cast<std::uint32_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

constexpr std::uint32_t packPixel(int y, int red, int green, int blue) {
  return 0xFF000000u | clampChannel(y + blue) << 16 | clampChannel(y + green) << 8 |
         clampChannel(y + red);
}

bool holds(const Plane& plane, long long lastIndex) {
  return lastIndex < static_cast<long long>(plane.bytes.size());
}

}  // namespace

std::optional<RgbaImage> ImageUtils::convertCameraImage(const CameraFrame& frame) {
  switch (frame.format) {
    case ImageFormatGroup::yuv420: return convertYUV420ToImage(frame);
    case ImageFormatGroup::bgra8888: return convertBGRA8888ToImage(frame);
    default:
      logLine("ImageUtils: unsupported camera frame format");
      return std::nullopt;
  }
}

std::uint32_t ImageUtils::yuv2rgb(int y, int u, int v) {
  return packPixel(y, redTerm(v), greenTerm(u, v), blueTerm(u));
}

std::optional<RgbaImage> ImageUtils::convertYUV420ToImage(const CameraFrame& frame) {
  const int width = frame.width;
  const int height = frame.height;
  if (width <= 0 || height <= 0 || frame.planes.size() < 3 || !frame.planes[1].bytesPerPixel) {
    logLine("ImageUtils: YUV frame without a size, three planes or a chroma pixel stride");
    return std::nullopt;
  }
  const Plane& luma = frame.planes[0];
  const Plane& uPlane = frame.planes[1];
  const Plane& vPlane = frame.planes[2];
  const long long rowStride = uPlane.bytesPerRow;
  const long long pixelStride = *uPlane.bytesPerPixel;
  const long long lastChroma = pixelStride * ((width - 1) / 2) + rowStride * ((height - 1) / 2);
  if (rowStride < 0 || pixelStride < 0 || !holds(luma, static_cast<long long>(width) * height - 1) ||
      !holds(uPlane, lastChroma) || !holds(vPlane, lastChroma)) {
    logLine("ImageUtils: YUV frame planes are shorter than its size and strides need");
    return std::nullopt;
  }

  RgbaImage image(width, height);
  std::uint32_t* out = image.pixels().data();
  const std::uint8_t* yBytes = luma.bytes.data();
  for (int h = 0; h < height; ++h) {
    const std::uint8_t* uRow = uPlane.bytes.data() + rowStride * (h / 2);
    const std::uint8_t* vRow = vPlane.bytes.data() + rowStride * (h / 2);
    const std::size_t rowStart = static_cast<std::size_t>(h) * static_cast<std::size_t>(width);
    for (int w = 0; w < width; ++w) {
      const long long chroma = pixelStride * (w / 2);
      const int u = uRow[chroma];
      const int v = vRow[chroma];
      out[rowStart + w] = packPixel(yBytes[rowStart + w], redTerm(v), greenTerm(u, v), blueTerm(u));
    }
  }
  return image;
}

std::optional<RgbaImage> ImageUtils::convertBGRA8888ToImage(const CameraFrame& frame) {
  if (frame.planes.empty() || !frame.planes[0].width || !frame.planes[0].height) {
    logLine("ImageUtils: BGRA frame without a plane size");
    return std::nullopt;
  }
  const Plane& plane = frame.planes[0];
  const int width = *plane.width;
  const int height = *plane.height;
  const long long byteCount = 4LL * width * height;
  if (width <= 0 || height <= 0 || !holds(plane, byteCount - 1)) {
    logLine("ImageUtils: BGRA plane is shorter than its size needs");
    return std::nullopt;
  }
  RgbaImage image(width, height);
  const std::uint8_t* bgra = plane.bytes.data();
  std::uint32_t* out = image.pixels().data();
  const std::size_t pixelCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < pixelCount; ++i, bgra += 4) {
    out[i] = rgbaPixel(bgra[2], bgra[1], bgra[0], bgra[3]);
  }
  return image;
}

CropRect guideFrameRect(int imageWidth, int imageHeight, const SdkConfig& sdkConfig) {
  const double imageW = imageWidth;
  const double imageH = imageHeight;
  const double screenW = sdkConfig.screenSize.width;
  const double screenH = sdkConfig.screenSize.height;
  const MaskView& mask = sdkConfig.maskView;
  const double aspect = (screenW / screenH) * (imageH / imageW);

  double fx = 0, fy = 0, fw = 0, fh = 0;
  // The preview covers the screen, centred: it fills the width or the height.
  if (aspect >= 1 || std::isnan(aspect)) {
    const double displayed = screenW * imageH / imageW;
    fx = mask.left / screenW;
    fy = (mask.top + (displayed - screenH) / 2) / displayed;
    fw = mask.width / screenW;
    fh = mask.height / displayed;
  } else {
    const double displayed = screenH * imageW / imageH;
    fx = (mask.left + (displayed - screenW) / 2) / displayed;
    fy = mask.top / screenH;
    fw = mask.width / displayed;
    fh = mask.height / screenH;
  }
  const auto toPixels = [](double fraction, double size) {
    const double value = fraction * size;
    // NaN (a zero-sized screen or image) maps to the origin; the clamp keeps the
    // conversion to int defined for absurd guide frames.
    if (std::isnan(value)) return 0;
    return static_cast<int>(roundHalfAwayFromZero(std::clamp(value, -1e9, 1e9)));
  };
  return {toPixels(fx, imageW), toPixels(fy, imageH), toPixels(fw, imageW), toPixels(fh, imageH)};
}

RgbaImage ImageUtils::cropImage(const RgbaImage& image, const SdkConfig& sdkConfig) {
  const CropRect rect = guideFrameRect(image.width(), image.height(), sdkConfig);
  return image.cropped(rect.x, rect.y, rect.width, rect.height);
}

RgbaImage uprightForPlatform(RgbaImage image, const CameraDescription& camera) {
  if (currentPlatform() != Platform::Android) return image;
  return image.rotatedClockwise(camera.sensorOrientation);
}

}  // namespace ekyc_sdk
