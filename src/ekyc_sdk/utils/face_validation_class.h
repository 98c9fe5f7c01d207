#pragma once

#include <string_view>

namespace ekyc_sdk {

// Results of face validation. Members 0 to 4 are the liveness model's output indices; the
// validator itself gives only VALID to TWO_FACE, the rest exist for the screen's use.
enum class FaceValidationClass {
  VALID,
  HAND,
  MASK,
  SUNGLASSES,
  COVER,
  NO_FACE,
  SMALL_FACE,
  BIG_FACE,
  TWO_FACE,
  NO_FACE_FRONT,
  NO_FACE_RIGHT,
  NO_FACE_LEFT,
  MISS_TRACKING_FACE,
  DEEPFAKE,
  CLOSE_EYES,
};

inline constexpr int kFaceLivenessClassCount = 5;

std::string_view name(FaceValidationClass value);       // the member's identifier
std::string_view enMessage(FaceValidationClass value);  // English text
std::string_view vnMessage(FaceValidationClass value);  // Vietnamese text

}  // namespace ekyc_sdk
