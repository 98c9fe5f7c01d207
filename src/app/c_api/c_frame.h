#pragma once

#include "ekyc.h"
#include "ekyc_sdk/utils/camera_frame.h"

#include <optional>
#include <string>

namespace ekyc::c_api {

// A C host's frame in the library's layout (one copy); nullopt with `error` saying what
// does not match the format (plane count, strides, sizes, rotation, timestamp).
std::optional<ekyc_sdk::CameraFrame> frameFromC(const ekyc_frame& frame, std::string* error);

}  // namespace ekyc::c_api
