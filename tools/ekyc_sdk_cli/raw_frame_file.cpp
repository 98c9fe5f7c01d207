#include "raw_frame_file.h"

#include "cli_args.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ekyc_cli {
namespace {

std::size_t chromaPlaneBytes(const RawFrameLayout& layout) {
  return static_cast<std::size_t>(layout.chromaRowStride) * static_cast<std::size_t>((layout.height + 1) / 2);
}

std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

}  // namespace

std::size_t RawFrameLayout::requiredBytes() const {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (format == ekyc_sdk::ImageFormatGroup::bgra8888) return pixels * 4;
  return pixels + 2 * chromaPlaneBytes(*this);
}

ekyc_sdk::CameraFrame readRawFrame(const std::string& path, RawFrameLayout layout) {
  if (layout.format == ekyc_sdk::ImageFormatGroup::yuv420 && layout.chromaRowStride == 0) {
    layout.chromaRowStride = (layout.width + 1) / 2 * layout.chromaPixelStride;
  }
  if (layout.format == ekyc_sdk::ImageFormatGroup::yuv420 &&
      layout.chromaRowStride < ((layout.width + 1) / 2 - 1) * layout.chromaPixelStride + 1) {
    throw UsageError("the chroma row stride " + std::to_string(layout.chromaRowStride) + " is too small for width " +
                     std::to_string(layout.width));
  }
  if (!std::filesystem::is_regular_file(path)) throw InputError("no such file: " + path);
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t needed = layout.requiredBytes();
  if (bytes.size() < needed) {
    throw InputError("raw frame too short: " + path + " holds " + std::to_string(bytes.size()) + " bytes, a " +
                     std::to_string(layout.width) + "x" + std::to_string(layout.height) + " frame of this layout needs " +
                     std::to_string(needed));
  }

  ekyc_sdk::CameraFrame frame;
  frame.format = layout.format;
  frame.width = layout.width;
  frame.height = layout.height;
  if (layout.format == ekyc_sdk::ImageFormatGroup::bgra8888) {
    frame.planes.push_back({slice(bytes, 0, needed), layout.width * 4, 4, layout.width, layout.height});
    return frame;
  }
  const std::size_t luma = static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height);
  const std::size_t chroma = chromaPlaneBytes(layout);
  frame.planes.push_back({slice(bytes, 0, luma), layout.width, 1, std::nullopt, std::nullopt});
  for (int plane = 0; plane < 2; ++plane) {
    frame.planes.push_back({slice(bytes, luma + static_cast<std::size_t>(plane) * chroma, chroma), layout.chromaRowStride,
                            layout.chromaPixelStride, std::nullopt, std::nullopt});
  }
  return frame;
}

}  // namespace ekyc_cli
