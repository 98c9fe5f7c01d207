#pragma once

#include "ekyc_sdk/utils/camera_frame.h"

namespace ekyc {

// The turn a stream frame must carry: YUV frames come as the sensor sees them (Android),
// so they turn by the camera's sensor orientation; BGRA frames come upright (iOS).
inline int expectedFrameRotation(ekyc_sdk::ImageFormatGroup format, int sensorOrientation) {
  return format == ekyc_sdk::ImageFormatGroup::bgra8888 ? 0 : sensorOrientation;
}

}  // namespace ekyc
