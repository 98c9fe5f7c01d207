#pragma once

#include "ekyc_sdk/ai_service/model_owner.h"
#include "ekyc_sdk/ai_service/models/anchor.h"
#include "ekyc_sdk/ai_service/models/detection.h"
#include "ekyc_sdk/utils/image_processor.h"
#include "ekyc_sdk/utils/rgba_image.h"

#include <optional>
#include <vector>

namespace ekyc_sdk {

// The face detector: without an interpreter it loads the detector asset without waiting;
// with one (a worker's) it uses that and loads nothing. Not for two threads at once.
class Detector : public ModelOwner {
 public:
  // The detector is the one model whose time is computation, so its thread count is the
  // owner's setting; the loaded interpreter keeps it.
  static constexpr int kDefaultThreads = 2;
  explicit Detector(std::shared_ptr<Interpreter> interpreter = nullptr, int threads = kDefaultThreads);

  // Faces in fractions of `image`, best first; empty when there is none, nothing while
  // the interpreter is not set or the model's tensors are not the detector's.
  std::optional<std::vector<Detection>> predict(const RgbaImage& image);

  // Nearest-neighbour resize to the input's height and width, values to (v - 127.5) / 127.5.
  std::vector<float> getProcessedImage(const RgbaImage& image, const Shape& inputShape);

 private:
  ImageProcessor& processorFor(const Shape& inputShape);

  std::optional<ImageProcessor> _processor;  // built on the first prediction
  std::vector<Anchor> _anchors;              // likewise
};

}  // namespace ekyc_sdk
