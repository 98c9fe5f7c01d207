#pragma once

#include "ekyc_sdk/ai_service/model_owner.h"
#include "ekyc_sdk/utils/image_processor.h"
#include "ekyc_sdk/utils/rgba_image.h"

#include <optional>
#include <vector>

namespace ekyc_sdk {

// A classifier over RGB values 0 to 255 (not normalised): the card and face liveness models.
class ImageClassifier : public ModelOwner {
 public:
  // Both classifiers are small enough that a second thread gains next to nothing per
  // frame and leaves its pool threads spinning: they run on the caller's thread.
  static constexpr int kThreads = 1;

  using ModelOwner::ModelOwner;

  // Scores of output tensor 0, or nothing while the interpreter is not set.
  std::optional<std::vector<float>> predict(const RgbaImage& image);

 private:
  std::optional<ImageProcessor> _processor;  // built on the first prediction
};

}  // namespace ekyc_sdk
