#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ekyc::backend {

struct ImageSize {
  int width = 0;
  int height = 0;
};

// What a card picture may declare before it is decoded: a few bytes can declare a picture
// of gigapixels, whose decoding (a progressive one keeps every coefficient) would take
// gigabytes. A phone's card crop is far below these.
struct JpegLimits {
  int maxSide = 8000;
  long long maxPixels = 20'000'000;
  int maxScans = 64;                           // a progressive picture has about ten
  long maxDecoderMemory = 96L * 1024 * 1024;   // the decoder's own working memory
};

enum class JpegVerdict { Readable, Unreadable, TooLarge };

struct DecodedJpeg {
  JpegVerdict verdict = JpegVerdict::Unreadable;
  ImageSize size;     // as declared, once the header is read
  std::string error;  // the decoder's reason when not readable
};

// Reads the header, refuses a picture above the limits, then decodes every scanline, as the
// card reader must before it can read anything.
DecodedJpeg decodeJpeg(std::string_view bytes, const JpegLimits& limits = {});

// A plain grey JPEG of that size, for tests and the development tools.
std::string encodeGreyJpeg(int width, int height, int quality = 90, bool progressive = false);

}  // namespace ekyc::backend
