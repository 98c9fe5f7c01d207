#pragma once

#include "ekyc_sdk/utils/rgba_image.h"

#include <filesystem>

namespace ekyc_sdk::testing {

// Reads a binary PPM (P6, 8-bit) sample as an opaque RGBA image; throws std::runtime_error
// for anything else.
RgbaImage readPpm(const std::filesystem::path& path);

}  // namespace ekyc_sdk::testing
