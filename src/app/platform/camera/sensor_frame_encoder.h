#pragma once

#include "ekyc_sdk/utils/camera_frame.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>

namespace ekyc {

// How a simulated camera lays out its frames; every layout phones deliver and the
// verification library reads.
enum class FrameLayout {
  I420,        // three planes, pixel stride 1, rows exactly as wide as the image
  Nv12,        // interleaved chroma, U first: pixel stride 2
  Nv21,        // interleaved chroma, V first (Android's usual)
  PaddedI420,  // rows padded past the image width, each chroma plane ending at its last valid byte
  PaddedNv21,  // the same with interleaved chroma (Android's Camera2 on many phones)
  Bgra,        // one plane, B G R A (iOS)
  PaddedBgra,  // BGRA rows padded on the sensor (packed on delivery)
};

std::optional<FrameLayout> parseFrameLayout(const QString& name);
QString frameLayoutName(FrameLayout layout);
inline constexpr FrameLayout kAllFrameLayouts[] = {FrameLayout::I420,       FrameLayout::Nv12,
                                                   FrameLayout::Nv21,       FrameLayout::PaddedI420,
                                                   FrameLayout::PaddedNv21, FrameLayout::Bgra,
                                                   FrameLayout::PaddedBgra};

// The sensor's picture of an upright scene: turned counter-clockwise by the sensor
// orientation, so that turning it clockwise by that angle stands it upright again.
QImage sensorImageOf(const QImage& upright, int sensorOrientation);

// The frame a camera in this layout delivers for an RGB picture (even width and height):
// the raw buffers laid out as the layout says, then packed as every adapter packs them.
ekyc_sdk::CameraFrame encodeCameraFrame(const QImage& picture, FrameLayout layout);

struct Yuv {
  std::uint8_t y, u, v;
};
// The exact inverse of the verification library's pixel formula (rounded and clamped), so
// that converting back gives the colour within the formula's rounding.
Yuv yuvForRgb(int r, int g, int b);

}  // namespace ekyc
