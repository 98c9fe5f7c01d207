#pragma once

// Inputs shared by the verification library's benchmarks: camera frames of the preview's
// size and the shipped model files where the asset folder has them.

#include "ekyc_sdk/ai_service/model_assets.h"
#include "ekyc_sdk/utils/camera_frame.h"
#include "ekyc_sdk/utils/rgba_image.h"

#include <algorithm>
#include <cmath>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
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

// A sideways Android preview frame (`sideways` as the sensor delivers it) in YUV 4:2:0:
// full-range BT.601, the inverse of the library's conversion; chroma averaged over 2 x 2.
inline CameraFrame yuvFrameOf(const RgbaImage& sideways, int pixelStride) {
  const int width = sideways.width();
  const int height = sideways.height();
  const int chromaWidth = width / 2;
  const int chromaRow = chromaWidth * pixelStride;
  Plane luma{std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height), width, 1};
  Plane u{std::vector<std::uint8_t>(static_cast<std::size_t>(chromaRow) * (height / 2)), chromaRow, pixelStride};
  Plane v = u;
  const auto clampByte = [](double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = sideways.pixel(x, y);
      luma.bytes[static_cast<std::size_t>(y) * width + x] =
          clampByte(0.299 * redOf(p) + 0.587 * greenOf(p) + 0.114 * blueOf(p));
    }
  }
  for (int cy = 0; cy < height / 2; ++cy) {
    for (int cx = 0; cx < chromaWidth; ++cx) {
      double r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        const std::uint32_t p = sideways.pixel(2 * cx + k % 2, 2 * cy + k / 2);
        r += redOf(p) / 4.0;
        g += greenOf(p) / 4.0;
        b += blueOf(p) / 4.0;
      }
      const std::size_t at = static_cast<std::size_t>(cy) * chromaRow + static_cast<std::size_t>(cx) * pixelStride;
      u.bytes[at] = clampByte(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
      v.bytes[at] = clampByte(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
    }
  }
  return {ImageFormatGroup::yuv420, width, height, {std::move(luma), std::move(u), std::move(v)}};
}

// The shipped model file's bytes, or nothing while it has not landed.
inline std::optional<std::vector<std::uint8_t>> shippedModel(std::string_view asset) {
  const std::filesystem::path path = std::filesystem::path(EKYC_SDK_ASSET_ROOT) / asset;
  if (!std::filesystem::exists(path)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The shipped models by short name ("detector", "card_classifier", "liveness_classifier").
inline const std::map<std::string, std::vector<std::uint8_t>>& shippedModels() {
  static const auto all = [] {
    std::map<std::string, std::vector<std::uint8_t>> found;
    const std::pair<const char*, std::string_view> assets[] = {
        {"detector", kFaceDetectorAsset}, {"card_classifier", kCardClassifierAsset}, {"liveness_classifier", kFaceLivenessAsset}};
    for (const auto& [name, asset] : assets) {
      if (auto bytes = shippedModel(asset)) found[name] = std::move(*bytes);
    }
    return found;
  }();
  return all;
}

// A shipped model by name, else a .tflite file at that path (to profile or compare a model
// before it ships); empty when neither exists.
inline std::optional<std::vector<std::uint8_t>> modelNamed(const std::string& name) {
  if (const auto it = shippedModels().find(name); it != shippedModels().end()) return it->second;
  if (!name.ends_with(".tflite") || !std::filesystem::is_regular_file(name)) return std::nullopt;
  std::ifstream file(name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

}  // namespace ekyc_sdk::bench
