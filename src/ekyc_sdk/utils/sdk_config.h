#pragma once

#include "ekyc_sdk/utils/camera_description.h"

namespace ekyc_sdk {

struct ScreenSize {
  double width = 0;
  double height = 0;
};

// The on-screen guide frame, in logical screen pixels.
struct MaskView {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// Which card side the screen expects.
enum class ValidationStep { CARDFRONT, CARDBACK };

// What a validator needs about the screen and the camera. The screen owns it and shares
// it with its validator; only cameraDescription changes afterwards (changeCamera).
struct SdkConfig {
  ScreenSize screenSize;
  MaskView maskView;
  ValidationStep validationStep = ValidationStep::CARDFRONT;
  CameraDescription cameraDescription;
};

}  // namespace ekyc_sdk
