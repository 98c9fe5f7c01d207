#include "ekyc_sdk/utils/image_processor.h"

#include <algorithm>
#include <stdexcept>

namespace ekyc_sdk {

ImageProcessor::ImageProcessor(int height, int width, float mean, float stddev)
    : _height(height), _width(width), _mean(mean), _stddev(stddev) {
  for (int v = 0; v < 256; ++v) _valueOf[static_cast<std::size_t>(v)] = (static_cast<float>(v) - _mean) / _stddev;
}

std::optional<ImageProcessor> ImageProcessor::forInput(const TensorInfo& input, float mean, float stddev) {
  const Shape& shape = input.shape;
  if (input.type != TensorType::float32 || shape.size() != 4 || shape[0] != 1 || shape[3] != 3) return std::nullopt;
  return ImageProcessor(shape[1], shape[2], mean, stddev);
}

std::vector<float> ImageProcessor::process(const RgbaImage& image) {
  std::vector<float> values(static_cast<std::size_t>(_height) * static_cast<std::size_t>(_width) * 3);
  processInto(image, values);
  return values;
}

void ImageProcessor::processInto(const RgbaImage& image, std::span<float> values) {
  const std::size_t needed = static_cast<std::size_t>(_height) * static_cast<std::size_t>(_width) * 3;
  if (values.size() != needed) throw std::invalid_argument("ImageProcessor: the buffer does not fit the input");
  if (image.empty()) {
    // As a resize of nothing: transparent black pixels.
    std::fill(values.begin(), values.end(), _valueOf[0]);
    return;
  }
  if (_sourceWidth != image.width()) {
    _sourceWidth = image.width();
    _sourceColumns.resize(static_cast<std::size_t>(_width));
    for (int x = 0; x < _width; ++x) {
      _sourceColumns[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long long>(x) * image.width() / _width);
    }
  }
  float* out = values.data();
  const std::uint32_t* pixels = image.pixels().data();
  for (int y = 0; y < _height; ++y) {
    const auto sourceRow = static_cast<std::size_t>(static_cast<long long>(y) * image.height() / _height);
    const std::uint32_t* row = pixels + sourceRow * static_cast<std::size_t>(image.width());
    for (int x = 0; x < _width; ++x, out += 3) {
      const std::uint32_t pixel = row[_sourceColumns[static_cast<std::size_t>(x)]];
      out[0] = _valueOf[redOf(pixel)];
      out[1] = _valueOf[greenOf(pixel)];
      out[2] = _valueOf[blueOf(pixel)];
    }
  }
}

}  // namespace ekyc_sdk
