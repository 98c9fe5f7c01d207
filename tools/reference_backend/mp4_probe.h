#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ekyc::backend {

// What a liveness service needs to know of an uploaded MP4 before judging it: its box
// structure reads through (an "ftyp" box, a "moov" box with its "mvhd"), it holds a video
// track (a "trak" whose handler is "vide"), and its length.
struct Mp4Summary {
  bool hasVideoTrack = false;
  double durationSeconds = 0;
};

// Nothing when the bytes are not a readable MP4 (a box runs past the end, a needed box is
// missing or truncated).
std::optional<Mp4Summary> probeMp4(std::string_view bytes);

}  // namespace ekyc::backend
