#pragma once

#include "ekyc_sdk/runtime/tensor_info.h"
#include "ekyc_sdk/utils/rgba_image.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace ekyc_sdk {

// RGBA image to a model's float input: nearest-neighbour resize to the input's height and
// width, alpha dropped, each of R, G, B mapped to (v - mean) / stddev.
class ImageProcessor {
 public:
  ImageProcessor(int height, int width, float mean = 0.0F, float stddev = 1.0F);
  // For an input tensor [1, H, W, 3]; nothing for any other shape.
  static std::optional<ImageProcessor> forInput(const TensorInfo& input, float mean = 0.0F, float stddev = 1.0F);

  std::vector<float> process(const RgbaImage& image);
  // The same straight into a model's input of height x width x 3 floats: the resize and
  // the mapping are one pass, with no image in between.
  void processInto(const RgbaImage& image, std::span<float> values);
  int height() const { return _height; }
  int width() const { return _width; }

 private:
  int _height;
  int _width;
  float _mean;
  float _stddev;
  std::array<float, 256> _valueOf{};  // (v - mean) / stddev for every channel value
  std::vector<int> _sourceColumns;  // for the last source width; kept between frames
  int _sourceWidth = -1;
};

}  // namespace ekyc_sdk
