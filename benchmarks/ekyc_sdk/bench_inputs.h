#pragma once

// Inputs shared by the verification library's benchmarks: camera frames of the preview's
// size and the shipped model files where the asset folder has them.

#include "ekyc_sdk/utils/camera_frame.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace ekyc_sdk::bench {

inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 720;

inline std::vector<std::uint8_t> randomBytes(std::size_t count, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(count);
  std::uint32_t state = seed;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

// pixelStride 1: planar I420 (what libyuv converts); 2: Android's interleaved chroma.
inline CameraFrame yuvFrame(int pixelStride) {
  const int chromaWidth = kWidth / 2;
  const int chromaRow = chromaWidth * pixelStride;
  const auto chromaBytes = static_cast<std::size_t>(chromaRow * (kHeight / 2));
  return {ImageFormatGroup::yuv420, kWidth, kHeight,
          {Plane{randomBytes(kWidth * kHeight, 1), kWidth, 1}, Plane{randomBytes(chromaBytes, 2), chromaRow, pixelStride},
           Plane{randomBytes(chromaBytes, 3), chromaRow, pixelStride}}};
}

// The shipped model file's bytes, or nothing while it has not landed.
inline std::optional<std::vector<std::uint8_t>> shippedModel(std::string_view asset) {
  const std::filesystem::path path = std::filesystem::path(EKYC_SDK_ASSET_ROOT) / asset;
  if (!std::filesystem::exists(path)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace ekyc_sdk::bench
