// libFuzzer over what the backend reads of an upload and of a request's text before anything
// else: the card picture's decoding (header bound first), the video's box structure, and the
// bounded text checks.
#include "card_image.h"
#include "mp4_probe.h"
#include "text_checks.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Small bounds keep each run quick; the checks are the same as the server's.
  ekyc::backend::JpegLimits limits;
  limits.maxSide = 2000;
  limits.maxPixels = 2'000'000;
  limits.maxDecoderMemory = 32L * 1024 * 1024;
  (void)ekyc::backend::decodeJpeg(bytes, limits);
  (void)ekyc::backend::probeMp4(bytes);
  (void)ekyc::backend::isEmailAddress(bytes);
  (void)ekyc::backend::isUserName(bytes);
  (void)ekyc::backend::isPhoneNumber(bytes);
  (void)ekyc::backend::utf8Length(bytes);
  return 0;
}
