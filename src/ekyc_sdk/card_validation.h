#pragma once

#include "ekyc_sdk/ai_service/card_liveness.h"
#include "ekyc_sdk/callback/card_validation_callback.h"
#include "ekyc_sdk/utils/camera_frame.h"
#include "ekyc_sdk/utils/image_utils.h"
#include "ekyc_sdk/utils/sdk_config.h"

#include <memory>

namespace ekyc_sdk {

// Judges one card frame under the guide frame: converts, crops, classifies and checks the
// side against the screen's validationStep, then reports through the callback. Runs
// synchronously on the caller's (screen) thread; keeps no history between calls. A frame
// it cannot convert, or one judged before the model has loaded, gets no callback.
class CardValidation {
 public:
  // Starts loading the card model without waiting, unless an interpreter is given.
  CardValidation(std::shared_ptr<SdkConfig> sdkConfig, CardValidationCallBack& callback,
                 std::shared_ptr<Interpreter> interpreter = nullptr);

  void changeCamera(const CameraDescription& cameraDescription);
  void detect(const CameraFrame& frame);
  void detectImage(const RgbaImage& image);

  // Whether a model class is right for the side the screen asks for.
  static bool isValidForStep(CardValidationClass result, ValidationStep step);

  CardLiveness& cardLiveness() { return _cardLiveness; }

 private:
  CardValidationCallBack& _validationCallBack;
  CardLiveness _cardLiveness;
  std::shared_ptr<SdkConfig> _sdkConfig;
  // Kept between taps: a tap reuses the buffers of the last one.
  FramePreparer _preparer;
  RgbaImage _upright;
  RgbaImage _crop;
};

}  // namespace ekyc_sdk
