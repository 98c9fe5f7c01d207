#pragma once

#include <cstdint>
#include <vector>

namespace ekyc_sdk {

// Row-major 32-bit pixels 0xAABBGGRR: red in the low byte, so the bytes in memory are
// R, G, B, A.
class RgbaImage {
 public:
  RgbaImage() = default;
  RgbaImage(int width, int height);  // transparent black
  RgbaImage(int width, int height, std::vector<std::uint32_t> pixels);

  int width() const { return _width; }
  int height() const { return _height; }
  bool empty() const { return _width == 0 || _height == 0; }

  std::uint32_t pixel(int x, int y) const { return _pixels[index(x, y)]; }
  void setPixel(int x, int y, std::uint32_t value) { _pixels[index(x, y)] = value; }
  const std::vector<std::uint32_t>& pixels() const { return _pixels; }
  std::vector<std::uint32_t>& pixels() { return _pixels; }

  // The rectangle from (x, y): x and y are clamped into the image and the size is cut
  // where the rectangle would run past its edge, so the result may be smaller (or empty).
  RgbaImage cropped(int x, int y, int width, int height) const;
  // Quarter turns; other angles are taken to the nearest quarter turn.
  RgbaImage rotatedClockwise(int degrees) const;
  RgbaImage resizedNearest(int width, int height) const;

  // The same three into an image the caller keeps between frames: its buffer is reused
  // and only grows, so a steady stream of frames allocates nothing. `into` must not be
  // this image.
  void cropInto(int x, int y, int width, int height, RgbaImage& into) const;
  void rotateClockwiseInto(int degrees, RgbaImage& into) const;
  void resizeNearestInto(int width, int height, RgbaImage& into) const;

  // Takes the new size keeping the buffer; the pixels are left for the caller to write.
  void reshape(int width, int height);

  bool operator==(const RgbaImage&) const = default;

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x);
  }

  int _width = 0;
  int _height = 0;
  std::vector<std::uint32_t> _pixels;
};

constexpr std::uint32_t rgbaPixel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 0xFF) {
  return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
         static_cast<std::uint32_t>(g) << 8 | r;
}
constexpr std::uint8_t redOf(std::uint32_t pixel) { return pixel & 0xFF; }
constexpr std::uint8_t greenOf(std::uint32_t pixel) { return (pixel >> 8) & 0xFF; }
constexpr std::uint8_t blueOf(std::uint32_t pixel) { return (pixel >> 16) & 0xFF; }

}  // namespace ekyc_sdk
