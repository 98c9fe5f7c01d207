#include "ekyc_sdk/utils/rgba_image.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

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
  if (empty()) return {};
  x = std::clamp(x, 0, _width - 1);
  y = std::clamp(y, 0, _height - 1);
  width = std::clamp(width, 0, _width - x);
  height = std::clamp(height, 0, _height - y);
  RgbaImage result(width, height);
  for (int row = 0; row < height; ++row) {
    const auto* from = _pixels.data() + index(x, y + row);
    std::copy(from, from + width, result._pixels.data() + result.index(0, row));
  }
  return result;
}

namespace {

// Visits the source in square tiles so that the scattered writes of a quarter turn stay
// within cache.
template <typename Place>
void forEachPixelTiled(int width, int height, Place place) {
  constexpr int kTile = 32;
  for (int tileY = 0; tileY < height; tileY += kTile) {
    for (int tileX = 0; tileX < width; tileX += kTile) {
      const int endY = std::min(tileY + kTile, height);
      const int endX = std::min(tileX + kTile, width);
      for (int y = tileY; y < endY; ++y) {
        for (int x = tileX; x < endX; ++x) place(x, y);
      }
    }
  }
}

}  // namespace

RgbaImage RgbaImage::rotatedClockwise(int degrees) const {
  const int quarterTurns = ((static_cast<int>(std::lround(degrees / 90.0)) % 4) + 4) % 4;
  if (quarterTurns == 0) return *this;
  const bool sideways = quarterTurns % 2 == 1;
  RgbaImage result(sideways ? _height : _width, sideways ? _width : _height);
  const std::uint32_t* from = _pixels.data();
  std::uint32_t* to = result._pixels.data();
  const auto w = static_cast<std::size_t>(_width);
  const auto h = static_cast<std::size_t>(_height);
  switch (quarterTurns) {
    case 1:  // (x, y) goes to (h - 1 - y, x)
      forEachPixelTiled(_width, _height, [&](std::size_t x, std::size_t y) { to[x * h + (h - 1 - y)] = from[y * w + x]; });
      break;
    case 2:
      for (std::size_t i = 0; i < _pixels.size(); ++i) to[_pixels.size() - 1 - i] = from[i];
      break;
    default:  // (x, y) goes to (y, w - 1 - x)
      forEachPixelTiled(_width, _height, [&](std::size_t x, std::size_t y) { to[(w - 1 - x) * h + y] = from[y * w + x]; });
      break;
  }
  return result;
}

RgbaImage RgbaImage::resizedNearest(int width, int height) const {
  if (width == _width && height == _height) return *this;
  RgbaImage result(width, height);
  if (empty()) return result;
  std::vector<int> sourceColumns(static_cast<std::size_t>(result._width));
  for (int x = 0; x < result._width; ++x) {
    sourceColumns[static_cast<std::size_t>(x)] =
        static_cast<int>(static_cast<long long>(x) * _width / result._width);
  }
  for (int y = 0; y < result._height; ++y) {
    const int sourceRow = static_cast<int>(static_cast<long long>(y) * _height / result._height);
    const auto* from = _pixels.data() + index(0, sourceRow);
    auto* to = result._pixels.data() + result.index(0, y);
    for (int x = 0; x < result._width; ++x) to[x] = from[sourceColumns[static_cast<std::size_t>(x)]];
  }
  return result;
}

}  // namespace ekyc_sdk
