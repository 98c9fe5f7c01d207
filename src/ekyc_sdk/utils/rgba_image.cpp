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
