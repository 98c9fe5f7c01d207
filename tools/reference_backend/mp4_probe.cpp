#include "mp4_probe.h"

#include <cstdint>
#include <vector>

namespace ekyc::backend {

namespace {

std::uint64_t readBig(std::string_view bytes, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

struct Box {
  std::string_view type;
  std::string_view body;
};

// The boxes directly inside `bytes`, or nothing when one of them does not fit.
std::optional<std::vector<Box>> boxesIn(std::string_view bytes) {
  std::vector<Box> boxes;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 8) return std::nullopt;
    std::uint64_t size = readBig(bytes, at, 4);
    std::size_t header = 8;
    if (size == 1) {  // 64-bit size follows the type
      if (bytes.size() - at < 16) return std::nullopt;
      size = readBig(bytes, at + 8, 8);
      header = 16;
    } else if (size == 0) {  // runs to the end
      size = bytes.size() - at;
    }
    if (size < header || size > bytes.size() - at) return std::nullopt;
    boxes.push_back({bytes.substr(at + 4, 4), bytes.substr(at + header, static_cast<std::size_t>(size) - header)});
    at += static_cast<std::size_t>(size);
  }
  return boxes;
}

const Box* find(const std::vector<Box>& boxes, std::string_view type) {
  for (const auto& box : boxes) {
    if (box.type == type) return &box;
  }
  return nullptr;
}

// The first box of that type in `bytes` (its views point into `bytes`, never into a list).
std::optional<Box> child(std::string_view bytes, std::string_view type) {
  const auto boxes = boxesIn(bytes);
  if (!boxes) return std::nullopt;
  const Box* found = find(*boxes, type);
  return found ? std::optional<Box>(*found) : std::nullopt;
}

bool isVideoTrack(std::string_view trak) {
  const auto mdia = child(trak, "mdia");
  const auto hdlr = mdia ? child(mdia->body, "hdlr") : std::nullopt;
  // version and flags (4), pre_defined (4), then the handler type.
  return hdlr && hdlr->body.size() >= 12 && hdlr->body.substr(8, 4) == "vide";
}

// Samples in the track's sample table: "stsz" (version and flags, sample size, count) or
// "stz2" (version and flags, reserved and field size, count).
std::uint64_t sampleCount(std::string_view trak) {
  const auto mdia = child(trak, "mdia");
  const auto minf = mdia ? child(mdia->body, "minf") : std::nullopt;
  const auto stbl = minf ? child(minf->body, "stbl") : std::nullopt;
  if (!stbl) return 0;
  for (const char* type : {"stsz", "stz2"}) {
    if (const auto table = child(stbl->body, type); table && table->body.size() >= 12) {
      return readBig(table->body, 8, 4);
    }
  }
  return 0;
}

// Samples of the fragments: each "moof", its "traf", their "trun" (version and flags, then the count).
std::uint64_t fragmentSamples(const std::vector<Box>& top) {
  std::uint64_t samples = 0;
  for (const auto& moof : top) {
    if (moof.type != "moof") continue;
    const auto inMoof = boxesIn(moof.body);
    if (!inMoof) continue;
    for (const auto& traf : *inMoof) {
      if (traf.type != "traf") continue;
      const auto inTraf = boxesIn(traf.body);
      if (!inTraf) continue;
      for (const auto& trun : *inTraf) {
        if (trun.type == "trun" && trun.body.size() >= 8) samples += readBig(trun.body, 4, 4);
      }
    }
  }
  return samples;
}

std::string bigEndian(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

std::string makeBox(const std::string& type, const std::string& body) {
  return bigEndian(body.size() + 8, 4) + type + body;
}

}  // namespace

std::optional<Mp4Summary> probeMp4(std::string_view bytes) {
  const auto top = boxesIn(bytes);
  if (!top || top->empty() || top->front().type != "ftyp") return std::nullopt;
  const Box* moov = find(*top, "moov");
  if (!moov) return std::nullopt;
  const auto inMoov = boxesIn(moov->body);
  if (!inMoov) return std::nullopt;
  const Box* mvhd = find(*inMoov, "mvhd");
  if (!mvhd || mvhd->body.empty()) return std::nullopt;
  const auto& header = mvhd->body;
  const bool wide = header[0] == 1;  // version 1: 64-bit times
  const std::size_t timescaleAt = wide ? 20 : 12;
  const int durationBytes = wide ? 8 : 4;
  if (header.size() < timescaleAt + 4 + static_cast<std::size_t>(durationBytes)) return std::nullopt;
  const std::uint64_t timescale = readBig(header, timescaleAt, 4);
  const std::uint64_t duration = readBig(header, timescaleAt + 4, durationBytes);
  if (timescale == 0) return std::nullopt;

  Mp4Summary summary;
  summary.durationSeconds = static_cast<double>(duration) / static_cast<double>(timescale);
  for (const auto& box : *inMoov) {
    if (box.type != "trak" || !isVideoTrack(box.body)) continue;
    summary.hasVideoTrack = true;
    summary.videoFrames += sampleCount(box.body);
  }
  if (find(*inMoov, "mvex")) {
    summary.fragmented = true;
    summary.videoFrames += fragmentSamples(*top);
  }
  return summary;
}

std::string sampleMp4(std::size_t size, double seconds, bool videoTrack, int frames) {
  std::string bytes("\x00\x00\x00\x18" "ftypisom\x00\x00\x02\x00isomiso2", 24);
  const std::uint32_t timescale = 1000;
  // mvhd version 0: flags, creation and modification times, timescale, duration, the rest zero.
  const std::string mvhd = makeBox("mvhd", std::string(12, '\0') + bigEndian(timescale, 4) +
                                           bigEndian(static_cast<std::uint64_t>(seconds * timescale), 4) +
                                           std::string(80, '\0'));
  const std::string hdlr =
      makeBox("hdlr", std::string(8, '\0') + (videoTrack ? "vide" : "soun") + std::string(12, '\0') + "x" + '\0');
  // The sample table: 30 frames a second, every sample size given in the box itself.
  const auto samples = frames >= 0 ? static_cast<std::uint64_t>(frames) : static_cast<std::uint64_t>(seconds * 30);
  const std::string stsz = makeBox("stsz", std::string(8, '\0') + bigEndian(samples, 4));
  const std::string minf = makeBox("minf", makeBox("stbl", stsz));
  bytes += makeBox("moov", mvhd + makeBox("trak", makeBox("mdia", hdlr + minf)));
  if (bytes.size() + 8 <= size) bytes += makeBox("free", std::string(size - bytes.size() - 8, 'm'));
  bytes.resize(size, 'm');
  return bytes;
}

}  // namespace ekyc::backend
