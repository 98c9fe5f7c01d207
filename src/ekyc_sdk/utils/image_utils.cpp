#include "ekyc_sdk/utils/image_utils.h"

#include "ekyc_sdk/utils/log.h"
#include "ekyc_sdk/utils/platform.h"
#include "ekyc_sdk/utils/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Sanitizer runtimes are not ready when the dynamic loader runs the clones' resolvers.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define EKYC_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define EKYC_VECTOR_CLONES
#endif

// Terms per pixel: each chroma sample serves two neighbouring pixels, so its terms are
// written twice and the row loop below runs straight through, one pixel per lane.
EKYC_VECTOR_CLONES void computeTerms(const std::uint8_t* u, const std::uint8_t* v, int samples, std::int16_t* red,
                                     std::int16_t* green, std::int16_t* blue) {
  for (int c = 0; c < samples; ++c) {
    const auto r = static_cast<std::int16_t>(redTerm(v[c]));
    const auto g = static_cast<std::int16_t>(greenTerm(u[c], v[c]));
    const auto b = static_cast<std::int16_t>(blueTerm(u[c]));
    red[2 * c] = r;
    red[2 * c + 1] = r;
    green[2 * c] = g;
    green[2 * c + 1] = g;
    blue[2 * c] = b;
    blue[2 * c + 1] = b;
  }
}

EKYC_VECTOR_CLONES void gatherStrided(const std::uint8_t* from, long long stride, int samples, std::uint8_t* to) {
  for (int c = 0; c < samples; ++c) to[c] = from[stride * c];
}

// Interleaved chroma (U and V alternating, as Android cameras deliver): a fixed stride
// the compiler can vectorise.
EKYC_VECTOR_CLONES void gatherEveryOther(const std::uint8_t* from, int samples, std::uint8_t* to) {
  for (int c = 0; c < samples; ++c) to[c] = from[2 * c];
}

// Terms for each pixel of a row, shared by the two luma rows a chroma row serves; all fit
// in 16 bits, so the row loop below runs in wide vector lanes.
struct ChromaTerms {
  std::vector<std::uint8_t> u, v;
  std::vector<std::int16_t> red, green, blue;
  explicit ChromaTerms(int width) { resize(width); }

  // Kept per thread between frames; grows or shrinks without freeing.
  void resize(int width) {
    const auto samples = static_cast<std::size_t>(width + 1) / 2;
    u.resize(samples);
    v.resize(samples);
    red.resize(2 * samples);
    green.resize(2 * samples);
    blue.resize(2 * samples);
  }

  void fill(const std::uint8_t* uRow, const std::uint8_t* vRow, long long pixelStride) {
    const auto samples = static_cast<int>(u.size());
    if (pixelStride == 1) {
      std::memcpy(u.data(), uRow, u.size());
      std::memcpy(v.data(), vRow, v.size());
    } else if (pixelStride == 2) {
      gatherEveryOther(uRow, samples, u.data());
      gatherEveryOther(vRow, samples, v.data());
    } else {
      gatherStrided(uRow, pixelStride, samples, u.data());
      gatherStrided(vRow, pixelStride, samples, v.data());
    }
    computeTerms(u.data(), v.data(), samples, red.data(), green.data(), blue.data());
  }
};

inline std::uint32_t channel16(std::int16_t value) {
  return static_cast<std::uint32_t>(std::min<std::int16_t>(std::max<std::int16_t>(value, 0), 255));
}

inline std::uint32_t pixelOf(std::int16_t y, std::int16_t red, std::int16_t green, std::int16_t blue) {
  return 0xFF000000u | channel16(static_cast<std::int16_t>(y + blue)) << 16 |
         channel16(static_cast<std::int16_t>(y + green)) << 8 | channel16(static_cast<std::int16_t>(y + red));
}

void convertRowPortable(const std::uint8_t* luma, const std::int16_t* red, const std::int16_t* green,
                        const std::int16_t* blue, int from, int width, std::uint32_t* out) {
  for (int x = from; x < width; ++x) out[x] = pixelOf(luma[x], red[x], green[x], blue[x]);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define EKYC_AVX2_ROWS 1
// Sixteen pixels at a time: y + term in 16-bit lanes, clamped to 0..255 by the saturating
// pack, interleaved into R, G, B, A bytes (the image's 0xAABBGGRR words). The pack and
// unpack steps work within 128-bit halves; the final permutes put the halves in order.
__attribute__((target("avx2"))) inline __m256i channelAvx2(__m256i y, const std::int16_t* terms) {
  const __m256i sum = _mm256_add_epi16(y, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(terms)));
  return _mm256_packus_epi16(sum, sum);
}

__attribute__((target("avx2"))) void convertRowAvx2(const std::uint8_t* luma, const std::int16_t* red,
                                                    const std::int16_t* green, const std::int16_t* blue, int width,
                                                    std::uint32_t* out) {
  const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xFF));
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m256i y = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x)));
    const __m256i rg = _mm256_unpacklo_epi8(channelAvx2(y, red + x), channelAvx2(y, green + x));
    const __m256i ba = _mm256_unpacklo_epi8(channelAvx2(y, blue + x), opaque);
    const __m256i low = _mm256_unpacklo_epi16(rg, ba);
    const __m256i high = _mm256_unpackhi_epi16(rg, ba);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 8), _mm256_permute2x128_si256(low, high, 0x31));
  }
  convertRowPortable(luma, red, green, blue, x, width, out);
}
#endif

void convertRow(const std::uint8_t* luma, const std::int16_t* red, const std::int16_t* green, const std::int16_t* blue,
                int width, std::uint32_t* out) {
#ifdef EKYC_AVX2_ROWS
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  if (hasAvx2) {
    convertRowAvx2(luma, red, green, blue, width, out);
    return;
  }
#endif
  convertRowPortable(luma, red, green, blue, 0, width, out);
}

EKYC_VECTOR_CLONES void swapRedAndBlue(const std::uint8_t* bgra, std::size_t pixelCount, std::uint32_t* out) {
  for (std::size_t i = 0; i < pixelCount; ++i) {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, bgra + 4 * i, 4);  // B, G, R, A in memory: 0xAARRGGBB
    out[i] = (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
  }
}

bool holds(const Plane& plane, long long lastIndex) {
  return lastIndex < static_cast<long long>(plane.bytes.size());
}

std::optional<RgbaImage> converted(const CameraFrame& frame, bool (*convert)(const CameraFrame&, RgbaImage&)) {
  RgbaImage image;
  if (!convert(frame, image)) return std::nullopt;
  return image;
}

}  // namespace

std::optional<RgbaImage> ImageUtils::convertCameraImage(const CameraFrame& frame) {
  return converted(frame, &convertCameraImageInto);
}

bool ImageUtils::convertCameraImageInto(const CameraFrame& frame, RgbaImage& into) {
  switch (frame.format) {
    case ImageFormatGroup::yuv420: return convertYUV420Into(frame, into);
    case ImageFormatGroup::bgra8888: return convertBGRA8888Into(frame, into);
    default:
      logLine("ImageUtils: unsupported camera frame format");
      return false;
  }
}

std::uint32_t ImageUtils::yuv2rgb(int y, int u, int v) {
  return 0xFF000000u | clampChannel(y + blueTerm(u)) << 16 | clampChannel(y + greenTerm(u, v)) << 8 |
         clampChannel(y + redTerm(v));
}

std::optional<RgbaImage> ImageUtils::convertYUV420ToImage(const CameraFrame& frame) {
  return converted(frame, &convertYUV420Into);
}

bool ImageUtils::convertYUV420Into(const CameraFrame& frame, RgbaImage& into) {
  const int width = frame.width;
  const int height = frame.height;
  if (width <= 0 || height <= 0 || frame.planes.size() < 3 || !frame.planes[1].bytesPerPixel) {
    logLine("ImageUtils: YUV frame without a size, three planes or a chroma pixel stride");
    return false;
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
    return false;
  }

  into.reshape(width, height);
  thread_local ChromaTerms terms(0);
  terms.resize(width);
  for (int h = 0; h < height; ++h) {
    if (h % 2 == 0) {
      terms.fill(uPlane.bytes.data() + rowStride * (h / 2), vPlane.bytes.data() + rowStride * (h / 2), pixelStride);
    }
    const std::size_t rowStart = static_cast<std::size_t>(h) * static_cast<std::size_t>(width);
    convertRow(luma.bytes.data() + rowStart, terms.red.data(), terms.green.data(), terms.blue.data(), width,
               into.pixels().data() + rowStart);
  }
  return true;
}

std::optional<RgbaImage> ImageUtils::convertBGRA8888ToImage(const CameraFrame& frame) {
  return converted(frame, &convertBGRA8888Into);
}

bool ImageUtils::convertBGRA8888Into(const CameraFrame& frame, RgbaImage& into) {
  if (frame.planes.empty() || !frame.planes[0].width || !frame.planes[0].height) {
    logLine("ImageUtils: BGRA frame without a plane size");
    return false;
  }
  const Plane& plane = frame.planes[0];
  const int width = *plane.width;
  const int height = *plane.height;
  const long long byteCount = 4LL * width * height;
  if (width <= 0 || height <= 0 || !holds(plane, byteCount - 1)) {
    logLine("ImageUtils: BGRA plane is shorter than its size needs");
    return false;
  }
  into.reshape(width, height);
  swapRedAndBlue(plane.bytes.data(), into.pixels().size(), into.pixels().data());
  return true;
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
  RgbaImage crop;
  cropImageInto(image, sdkConfig, crop);
  return crop;
}

void ImageUtils::cropImageInto(const RgbaImage& image, const SdkConfig& sdkConfig, RgbaImage& into) {
  const CropRect rect = guideFrameRect(image.width(), image.height(), sdkConfig);
  image.cropInto(rect.x, rect.y, rect.width, rect.height, into);
}

RgbaImage uprightForPlatform(RgbaImage image, const CameraDescription& camera) {
  if (!needsTurning(camera)) return image;
  return image.rotatedClockwise(camera.sensorOrientation);
}

bool needsTurning(const CameraDescription& camera) {
  return currentPlatform() == Platform::Android && camera.sensorOrientation % 360 != 0;
}

bool FramePreparer::prepare(const CameraFrame& frame, const SdkConfig& sdkConfig, RgbaImage& upright,
                            RgbaImage& crop) {
  const CameraDescription& camera = sdkConfig.cameraDescription;
  if (!needsTurning(camera)) {
    if (!ImageUtils::convertCameraImageInto(frame, upright)) return false;
  } else {
    if (!ImageUtils::convertCameraImageInto(frame, _sideways)) return false;
    _sideways.rotateClockwiseInto(camera.sensorOrientation, upright);
  }
  ImageUtils::cropImageInto(upright, sdkConfig, crop);
  return true;
}

}  // namespace ekyc_sdk
