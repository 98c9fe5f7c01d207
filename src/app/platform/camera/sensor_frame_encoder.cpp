#include "sensor_frame_encoder.h"

#include "camera_frame_packing.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ekyc {
namespace {

// The library's formula: r = y + a·v + cr, g = y − d·u − e·v + cg, b = y + c·u + cb.
constexpr double kA = 1436.0 / 1024;
constexpr double kC = 1814.0 / 1024;
constexpr double kD = 46549.0 / 131072;
constexpr double kE = 93604.0 / 131072;
constexpr double kCr = -179;
constexpr double kCg = 135;
constexpr double kCb = -227;

std::uint8_t toByte(double value) {
  return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::floor(value + 0.5)), 0, 255));
}

int alignUp(int value, int alignment) { return (value + alignment - 1) / alignment * alignment; }

bool isPadded(FrameLayout layout) {
  return layout == FrameLayout::PaddedI420 || layout == FrameLayout::PaddedNv21 || layout == FrameLayout::PaddedBgra;
}

// Row stride of a padded sensor buffer: aligned to 64 bytes and then one more block, so
// there is always padding whatever the width.
int paddedStride(int rowBytes) { return alignUp(rowBytes, 64) + 64; }

// Luma of the formula's inverse as three per-channel tables (y is linear in r, g and b).
struct LumaTables {
  float red[256], green[256], blue[256];
  LumaTables() {
    const double denominator = 1 + kD / kC + kE / kA;
    for (int i = 0; i < 256; ++i) {
      red[i] = static_cast<float>(kE * (i - kCr) / kA / denominator);
      green[i] = static_cast<float>((i - kCg) / denominator);
      blue[i] = static_cast<float>(kD * (i - kCb) / kC / denominator);
    }
  }
  std::uint8_t luma(QRgb pixel) const {
    const float y = red[qRed(pixel)] + green[qGreen(pixel)] + blue[qBlue(pixel)];
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(y + 0.5f), 0, 255));
  }
};

struct ChromaSample {
  std::uint8_t u, v;
};

// Chroma of each 2×2 block: the formula's inverse of the block's mean colour.
std::vector<ChromaSample> chromaOf(const QImage& picture, int chromaWidth, int chromaHeight) {
  std::vector<ChromaSample> samples(static_cast<std::size_t>(chromaWidth) * chromaHeight);
  for (int cy = 0; cy < chromaHeight; ++cy) {
    const auto* row0 = reinterpret_cast<const QRgb*>(picture.constScanLine(2 * cy));
    const auto* row1 = reinterpret_cast<const QRgb*>(picture.constScanLine(std::min(2 * cy + 1, picture.height() - 1)));
    for (int cx = 0; cx < chromaWidth; ++cx) {
      const int x0 = 2 * cx;
      const int x1 = std::min(x0 + 1, picture.width() - 1);
      const QRgb px[4] = {row0[x0], row0[x1], row1[x0], row1[x1]};
      int r = 0, g = 0, b = 0;
      for (QRgb p : px) {
        r += qRed(p);
        g += qGreen(p);
        b += qBlue(p);
      }
      const Yuv yuv = yuvForRgb((r + 2) / 4, (g + 2) / 4, (b + 2) / 4);
      samples[static_cast<std::size_t>(cy) * chromaWidth + cx] = {yuv.u, yuv.v};
    }
  }
  return samples;
}

ekyc_sdk::CameraFrame encodeYuv(const QImage& picture, FrameLayout layout) {
  const int width = picture.width();
  const int height = picture.height();
  const int chromaWidth = (width + 1) / 2;
  const int chromaHeight = (height + 1) / 2;
  const bool padded = isPadded(layout);
  const bool interleaved = layout == FrameLayout::Nv12 || layout == FrameLayout::Nv21 || layout == FrameLayout::PaddedNv21;
  const bool vFirst = layout == FrameLayout::Nv21 || layout == FrameLayout::PaddedNv21;

  const int lumaStride = padded ? paddedStride(width) : width;
  static const LumaTables tables;
  std::vector<std::uint8_t> luma(static_cast<std::size_t>(lumaStride) * height, 0);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    std::uint8_t* out = luma.data() + static_cast<std::size_t>(y) * lumaStride;
    for (int x = 0; x < width; ++x) out[x] = tables.luma(row[x]);
  }
  const std::vector<ChromaSample> chroma = chromaOf(picture, chromaWidth, chromaHeight);
  const CameraPlaneView lumaView{luma.data(), luma.size(), lumaStride, 1};

  if (interleaved) {
    // One buffer of alternating samples; the U and V planes are views into it that end at
    // their own last valid byte, as Android's planes do.
    const int stride = padded ? paddedStride(2 * chromaWidth) : 2 * chromaWidth;
    std::vector<std::uint8_t> both(planeExtent(chromaWidth, chromaHeight, stride, 2) + 1, 0);
    for (int cy = 0; cy < chromaHeight; ++cy) {
      for (int cx = 0; cx < chromaWidth; ++cx) {
        const ChromaSample s = chroma[static_cast<std::size_t>(cy) * chromaWidth + cx];
        const std::size_t at = static_cast<std::size_t>(cy) * stride + 2 * static_cast<std::size_t>(cx);
        both[at] = vFirst ? s.v : s.u;
        both[at + 1] = vFirst ? s.u : s.v;
      }
    }
    const CameraPlaneView first{both.data(), both.size() - 1, stride, 2};
    const CameraPlaneView second{both.data() + 1, both.size() - 1, stride, 2};
    return vFirst ? packYuv420Frame(width, height, lumaView, second, first)
                  : packYuv420Frame(width, height, lumaView, first, second);
  }
  const int stride = padded ? paddedStride(chromaWidth) : chromaWidth;
  const std::size_t extent = planeExtent(chromaWidth, chromaHeight, stride, 1);
  std::vector<std::uint8_t> u(extent, 0), v(extent, 0);
  for (int cy = 0; cy < chromaHeight; ++cy) {
    for (int cx = 0; cx < chromaWidth; ++cx) {
      const ChromaSample s = chroma[static_cast<std::size_t>(cy) * chromaWidth + cx];
      u[static_cast<std::size_t>(cy) * stride + cx] = s.u;
      v[static_cast<std::size_t>(cy) * stride + cx] = s.v;
    }
  }
  return packYuv420Frame(width, height, lumaView, {u.data(), u.size(), stride, 1}, {v.data(), v.size(), stride, 1});
}

ekyc_sdk::CameraFrame encodeBgra(const QImage& picture, FrameLayout layout) {
  // RGB32 is B, G, R, 0xFF in memory on little-endian machines: already BGRA.
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  const int rowBytes = rgb.width() * 4;
  if (layout == FrameLayout::Bgra && rgb.bytesPerLine() == rowBytes) {
    return packBgraFrame(rgb.width(), rgb.height(), rgb.constBits(), static_cast<std::size_t>(rgb.sizeInBytes()),
                         rowBytes);
  }
  const int stride = layout == FrameLayout::PaddedBgra ? paddedStride(rowBytes) : rowBytes;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(stride) * rgb.height(), 0);
  for (int y = 0; y < rgb.height(); ++y) {
    std::copy_n(rgb.constScanLine(y), rowBytes, buffer.data() + static_cast<std::size_t>(y) * stride);
  }
  return packBgraFrame(rgb.width(), rgb.height(), buffer.data(), buffer.size(), stride);
}

}  // namespace

std::optional<FrameLayout> parseFrameLayout(const QString& name) {
  for (FrameLayout layout : kAllFrameLayouts) {
    if (frameLayoutName(layout).compare(name.trimmed(), Qt::CaseInsensitive) == 0) return layout;
  }
  return std::nullopt;
}

QString frameLayoutName(FrameLayout layout) {
  switch (layout) {
    case FrameLayout::I420: return QStringLiteral("i420");
    case FrameLayout::Nv12: return QStringLiteral("nv12");
    case FrameLayout::Nv21: return QStringLiteral("nv21");
    case FrameLayout::PaddedI420: return QStringLiteral("padded-i420");
    case FrameLayout::PaddedNv21: return QStringLiteral("padded-nv21");
    case FrameLayout::Bgra: return QStringLiteral("bgra");
    case FrameLayout::PaddedBgra: return QStringLiteral("padded-bgra");
  }
  return {};
}

QImage sensorImageOf(const QImage& upright, int sensorOrientation) {
  const int quarterTurns = ((sensorOrientation % 360) + 360) % 360 / 90;
  if (quarterTurns == 0) return upright;
  return upright.transformed(QTransform().rotate(-90.0 * quarterTurns));
}

Yuv yuvForRgb(int r, int g, int b) {
  const double y = (g - kCg + kD * (b - kCb) / kC + kE * (r - kCr) / kA) / (1 + kD / kC + kE / kA);
  const std::uint8_t yByte = toByte(y);
  // Chroma from the rounded luma, so the rounding of y does not add to theirs.
  return {yByte, toByte((b - yByte - kCb) / kC), toByte((r - yByte - kCr) / kA)};
}

ekyc_sdk::CameraFrame encodeCameraFrame(const QImage& picture, FrameLayout layout) {
  const QImage rgb = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
  if (layout == FrameLayout::Bgra || layout == FrameLayout::PaddedBgra) return encodeBgra(rgb, layout);
  return encodeYuv(rgb, layout);
}

}  // namespace ekyc
