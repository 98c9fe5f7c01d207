#pragma once

#include "ekyc_sdk/ai_service/image_classifier.h"

namespace ekyc_sdk {

// The ID card classifier: 26 scores in the order of CardValidationClass. Without an
// interpreter it starts loading the card model.
class CardLiveness : public ImageClassifier {
 public:
  explicit CardLiveness(std::shared_ptr<Interpreter> interpreter = nullptr);
};

}  // namespace ekyc_sdk
