#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ekyc::backend {

// What a liveness service needs to know of an uploaded MP4 before judging it: its box
// structure reads through (an "ftyp" box, a "moov" box with its "mvhd"), it holds a video
// track (a "trak" whose handler is "vide"), the frames of its video tracks (their sample
// tables, or the fragments of a fragmented file), and its length.
struct Mp4Summary {
  bool hasVideoTrack = false;
  std::uint64_t videoFrames = 0;
  bool fragmented = false;  // samples in "moof" boxes, counted there
  double durationSeconds = 0;
};

// Nothing when the bytes are not a readable MP4 (a box runs past the end, a needed box is
// missing or truncated).
std::optional<Mp4Summary> probeMp4(std::string_view bytes);

// A playable-looking MP4 for tests and the development tools: `seconds` long, with a video
// track (or a sound track only) of `frames` samples (-1: 30 a second), padded to `size`.
std::string sampleMp4(std::size_t size, double seconds, bool videoTrack = true, int frames = -1);

}  // namespace ekyc::backend
