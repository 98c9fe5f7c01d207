#pragma once

#include "ekyc_sdk/utils/card_validation_class.h"
#include "ekyc_sdk/utils/rgba_image.h"

namespace ekyc_sdk {

// Implemented by each card camera screen; called on the thread that called detect.
class CardValidationCallBack {
 public:
  virtual ~CardValidationCallBack() = default;
  // image: the guide-frame crop that was classified.
  virtual void takePicture(const RgbaImage& image, CardValidationClass result, bool isValid) = 0;
};

}  // namespace ekyc_sdk
