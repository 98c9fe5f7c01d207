#include "ppm_image.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace ekyc_sdk::testing {

RgbaImage readPpm(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int width = 0;
  int height = 0;
  int maxValue = 0;
  file >> magic >> width >> height >> maxValue;
  file.get();  // the one whitespace byte before the pixels
  if (!file || magic != "P6" || maxValue != 255 || width <= 0 || height <= 0) {
    throw std::runtime_error("not an 8-bit binary PPM: " + path.string());
  }
  std::string bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, '\0');
  if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    throw std::runtime_error("truncated PPM: " + path.string());
  }
  std::vector<std::uint32_t> pixels(bytes.size() / 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = rgbaPixel(static_cast<std::uint8_t>(bytes[3 * i]), static_cast<std::uint8_t>(bytes[3 * i + 1]),
                          static_cast<std::uint8_t>(bytes[3 * i + 2]));
  }
  return {width, height, std::move(pixels)};
}

}  // namespace ekyc_sdk::testing
