#pragma once

#include "ekyc_sdk/utils/rgba_image.h"

#include <string>

namespace ekyc_cli {

// Decodes an image file (PNG, JPEG, PPM, BMP, ...); InputError when it is missing or not
// an image.
ekyc_sdk::RgbaImage readImageFile(const std::string& path);
// Writes an RGBA image as PNG; InputError when the file cannot be written.
void writePng(const ekyc_sdk::RgbaImage& image, const std::string& path);

}  // namespace ekyc_cli
