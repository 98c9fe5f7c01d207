#pragma once

#include "../camera_facility.h"
#include "ekyc_sdk/utils/camera_frame.h"

#include <string>
#include <vector>

namespace ekyc::conformance {

// What is wrong with one stream frame for the verification library, each as a line for
// the adapter's author; empty when nothing is. Checks the plane count and each plane's
// strides and size against the format, the BGRA plane's own size, the rotation against
// the camera, and that the library's own conversion takes the frame at its size.
std::vector<std::string> frameProblems(const ekyc_sdk::CameraFrame& frame, const CameraDescription& camera);

}  // namespace ekyc::conformance
