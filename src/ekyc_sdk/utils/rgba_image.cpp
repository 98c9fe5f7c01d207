#include "ekyc_sdk/utils/rgba_image.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ekyc_sdk {

RgbaImage::RgbaImage(int width, int height)
    : RgbaImage(width, height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(std::max(width, 0)) *
                                           static_cast<std::size_t>(std::max(height, 0)))) {}

RgbaImage::RgbaImage(int width, int height, std::vector<std::uint32_t> pixels)
    : _width(std::max(width, 0)), _height(std::max(height, 0)), _pixels(std::move(pixels)) {
  if (_pixels.size() != static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height)) {
    throw std::invalid_argument("RgbaImage: pixel count does not match width x height");
  }
}

RgbaImage RgbaImage::cropped(int x, int y, int width, int height) const {
  RgbaImage result;
  cropInto(x, y, width, height, result);
  return result;
}

void RgbaImage::cropInto(int x, int y, int width, int height, RgbaImage& into) const {
  if (empty()) {
    into.reshape(0, 0);
    return;
  }
  x = std::clamp(x, 0, _width - 1);
  y = std::clamp(y, 0, _height - 1);
  width = std::clamp(width, 0, _width - x);
  height = std::clamp(height, 0, _height - y);
  into.reshape(width, height);
  for (int row = 0; row < height; ++row) {
    const auto* from = _pixels.data() + index(x, y + row);
    std::copy(from, from + width, into._pixels.data() + into.index(0, row));
  }
}

void RgbaImage::reshape(int width, int height) {
  _width = std::max(width, 0);
  _height = std::max(height, 0);
  _pixels.resize(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height));
}

namespace {

// A quarter turn of a w x h image: pixel (x, y) goes to (h - 1 - y, x) clockwise and to
// (y, w - 1 - x) the other way.
std::size_t turnedIndex(bool clockwise, std::size_t x, std::size_t y, std::size_t w, std::size_t h) {
  return clockwise ? x * h + (h - 1 - y) : (w - 1 - x) * h + y;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define EKYC_AVX2_TURN 1
// Eight source rows of eight pixels turned as one 8 x 8 transpose: each source column
// becomes eight consecutive pixels of one target row.
__attribute__((target("avx2"))) void turnBlockAvx2(const std::uint32_t* from, std::size_t w, std::size_t h,
                                                   std::size_t bx, std::size_t by, bool clockwise, std::uint32_t* to) {
  __m256 r[8];
  for (std::size_t i = 0; i < 8; ++i) {
    // Clockwise the bottom row comes first in every target row.
    const std::size_t row = clockwise ? by + 7 - i : by + i;
    r[i] = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + row * w + bx)));
  }
  __m256 t[8];
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = _mm256_unpacklo_ps(r[2 * i], r[2 * i + 1]);
    t[2 * i + 1] = _mm256_unpackhi_ps(r[2 * i], r[2 * i + 1]);
  }
  __m256 u[8];
  for (int half = 0; half < 2; ++half) {
    const int o = 4 * half;
    u[o] = _mm256_shuffle_ps(t[o], t[o + 2], _MM_SHUFFLE(1, 0, 1, 0));
    u[o + 1] = _mm256_shuffle_ps(t[o], t[o + 2], _MM_SHUFFLE(3, 2, 3, 2));
    u[o + 2] = _mm256_shuffle_ps(t[o + 1], t[o + 3], _MM_SHUFFLE(1, 0, 1, 0));
    u[o + 3] = _mm256_shuffle_ps(t[o + 1], t[o + 3], _MM_SHUFFLE(3, 2, 3, 2));
  }
  __m256 columns[8];
  for (int j = 0; j < 4; ++j) {
    columns[j] = _mm256_permute2f128_ps(u[j], u[j + 4], 0x20);
    columns[j + 4] = _mm256_permute2f128_ps(u[j], u[j + 4], 0x31);
  }
  for (std::size_t j = 0; j < 8; ++j) {
    const std::size_t start = clockwise ? turnedIndex(true, bx + j, by + 7, w, h) : turnedIndex(false, bx + j, by, w, h);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + start), _mm256_castps_si256(columns[j]));
  }
}
#endif

// Square tiles keep the scattered writes of a quarter turn within cache; inside a tile,
// 8 x 8 blocks go as vector transposes where the CPU has AVX2, the rest pixel by pixel.
void turnQuarter(const std::uint32_t* from, int width, int height, bool clockwise, std::uint32_t* to) {
  constexpr int kTile = 64;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
#ifdef EKYC_AVX2_TURN
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
#else
  [[maybe_unused]] constexpr bool hasAvx2 = false;
#endif
  for (int tileY = 0; tileY < height; tileY += kTile) {
    for (int tileX = 0; tileX < width; tileX += kTile) {
      const int endY = std::min(tileY + kTile, height);
      const int endX = std::min(tileX + kTile, width);
      int blockEndY = tileY;
      int blockEndX = tileX;
#ifdef EKYC_AVX2_TURN
      if (hasAvx2) {
        blockEndY = tileY + (endY - tileY) / 8 * 8;
        blockEndX = tileX + (endX - tileX) / 8 * 8;
        for (int by = tileY; by < blockEndY; by += 8) {
          for (int bx = tileX; bx < blockEndX; bx += 8) {
            turnBlockAvx2(from, w, h, static_cast<std::size_t>(bx), static_cast<std::size_t>(by), clockwise, to);
          }
        }
      }
#endif
      for (int y = tileY; y < endY; ++y) {
        // Rows below the blocks whole; above them only the columns right of the blocks.
        for (int x = y < blockEndY ? blockEndX : tileX; x < endX; ++x) {
          const auto sx = static_cast<std::size_t>(x);
          const auto sy = static_cast<std::size_t>(y);
          to[turnedIndex(clockwise, sx, sy, w, h)] = from[sy * w + sx];
        }
      }
    }
  }
}

}  // namespace

RgbaImage RgbaImage::rotatedClockwise(int degrees) const {
  RgbaImage result;
  rotateClockwiseInto(degrees, result);
  return result;
}

void RgbaImage::rotateClockwiseInto(int degrees, RgbaImage& into) const {
  const int quarterTurns = ((static_cast<int>(std::lround(degrees / 90.0)) % 4) + 4) % 4;
  if (quarterTurns == 0) {
    into = *this;
    return;
  }
  const bool sideways = quarterTurns % 2 == 1;
  into.reshape(sideways ? _height : _width, sideways ? _width : _height);
  const std::uint32_t* from = _pixels.data();
  std::uint32_t* to = into._pixels.data();
  switch (quarterTurns) {
    case 1: turnQuarter(from, _width, _height, true, to); break;
    case 2:
      for (std::size_t i = 0; i < _pixels.size(); ++i) to[_pixels.size() - 1 - i] = from[i];
      break;
    default: turnQuarter(from, _width, _height, false, to); break;
  }
}

RgbaImage RgbaImage::resizedNearest(int width, int height) const {
  RgbaImage result;
  resizeNearestInto(width, height, result);
  return result;
}

void RgbaImage::resizeNearestInto(int width, int height, RgbaImage& into) const {
  if (width == _width && height == _height) {
    into = *this;
    return;
  }
  into.reshape(width, height);
  if (empty()) {
    std::fill(into._pixels.begin(), into._pixels.end(), 0u);
    return;
  }
  for (int y = 0; y < into._height; ++y) {
    const int sourceRow = static_cast<int>(static_cast<long long>(y) * _height / into._height);
    const auto* from = _pixels.data() + index(0, sourceRow);
    auto* to = into._pixels.data() + into.index(0, y);
    for (int x = 0; x < into._width; ++x) to[x] = from[static_cast<long long>(x) * _width / into._width];
  }
}

}  // namespace ekyc_sdk
