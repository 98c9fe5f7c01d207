#pragma once

#include "ekyc_sdk/runtime/tensor_info.h"
#include "ekyc_sdk/utils/rgba_image.h"

#include <optional>
#include <vector>

namespace ekyc_sdk {

// RGBA image to a model's float input: nearest-neighbour resize to the input's height and
// width, alpha dropped, each of R, G, B mapped to (v - mean) / stddev.
class ImageProcessor {
 public:
  ImageProcessor(int height, int width, float mean = 0.0F, float stddev = 1.0F);
  // For an input tensor [1, H, W, 3]; nothing for any other shape.
  static std::optional<ImageProcessor> forInput(const TensorInfo& input, float mean = 0.0F, float stddev = 1.0F);

  std::vector<float> process(const RgbaImage& image) const;
  int height() const { return _height; }
  int width() const { return _width; }

 private:
  int _height;
  int _width;
  float _mean;
  float _stddev;
};

}  // namespace ekyc_sdk
