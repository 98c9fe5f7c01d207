#pragma once

#include "ekyc_sdk/utils/camera_frame.h"

#include <QVideoFrame>

namespace ekyc {

// The preview picture of a stream frame, for a camera that has no preview of its own:
// converted with the library's conversion and turned upright by the frame's rotation.
// Invalid for a frame the library cannot convert.
QVideoFrame uprightPreviewOf(const ekyc_sdk::CameraFrame& frame);

}  // namespace ekyc
