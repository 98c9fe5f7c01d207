#pragma once

#include "camera_conformance.h"

namespace ekyc::conformance {

// The facilities of this repository as conformance targets: the simulated phone cameras
// (Android-like padded NV21 frames, or upright BGRA as on iOS) and this computer's webcam.
std::unique_ptr<CameraTarget> simulatedTarget(bool iosFrames = false);
std::unique_ptr<CameraTarget> webcamTarget();

}  // namespace ekyc::conformance
