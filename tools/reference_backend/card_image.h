#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ekyc::backend {

struct ImageSize {
  int width = 0;
  int height = 0;
};

// Decodes the whole JPEG (every scanline), as the card reader must before it can read
// anything; nothing when the bytes do not decode. `error` gets the decoder's reason.
std::optional<ImageSize> decodeJpeg(std::string_view bytes, std::string* error = nullptr);

// A plain grey JPEG of that size, for tests and the development tools.
std::string encodeGreyJpeg(int width, int height, int quality = 90);

}  // namespace ekyc::backend
