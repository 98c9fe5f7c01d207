#pragma once

#include "ekyc_sdk/ai_service/image_classifier.h"

namespace ekyc_sdk {

// The face liveness classifier: scores for VALID, HAND, MASK, SUNGLASSES, COVER. Without
// an interpreter it starts loading the liveness model.
class FaceLiveness : public ImageClassifier {
 public:
  explicit FaceLiveness(std::shared_ptr<Interpreter> interpreter = nullptr);
};

}  // namespace ekyc_sdk
