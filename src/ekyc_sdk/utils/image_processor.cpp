#include "ekyc_sdk/utils/image_processor.h"

namespace ekyc_sdk {

ImageProcessor::ImageProcessor(int height, int width, float mean, float stddev)
    : _height(height), _width(width), _mean(mean), _stddev(stddev) {}

std::optional<ImageProcessor> ImageProcessor::forInput(const TensorInfo& input, float mean, float stddev) {
  const Shape& shape = input.shape;
  if (input.type != TensorType::float32 || shape.size() != 4 || shape[0] != 1 || shape[3] != 3) return std::nullopt;
  return ImageProcessor(shape[1], shape[2], mean, stddev);
}

std::vector<float> ImageProcessor::process(const RgbaImage& image) const {
  const RgbaImage resized = image.resizedNearest(_width, _height);
  std::vector<float> values;
  values.reserve(resized.pixels().size() * 3);
  for (std::uint32_t pixel : resized.pixels()) {
    values.push_back((static_cast<float>(redOf(pixel)) - _mean) / _stddev);
    values.push_back((static_cast<float>(greenOf(pixel)) - _mean) / _stddev);
    values.push_back((static_cast<float>(blueOf(pixel)) - _mean) / _stddev);
  }
  return values;
}

}  // namespace ekyc_sdk
