/*
 * Takes a card frame from conversion to verdict in one synchronous pass: prepare fills the crop,
 * the classifier scores it, and the winning class is checked against the requested side before the
 * callback runs. detectImage enters after the cropping step, so its image must already be the area
 * to judge.
 */
#include "ekyc_sdk/card_validation.h"

#include "ekyc_sdk/utils/image_utils.h"
#include "ekyc_sdk/utils/log.h"
#include "ekyc_sdk/utils/max_index.h"

namespace ekyc_sdk {
namespace {

// Separates classes that are right for one side only, so that a good card shown the wrong way
// round can be told from a bad one.
bool isSideBound(CardValidationClass value) {
  switch (value) {
    case CardValidationClass::valid_front_CCCD:
    case CardValidationClass::valid_front_CMND:
    case CardValidationClass::valid_front_chip:
    case CardValidationClass::valid_back_CCCD:
    case CardValidationClass::valid_back_CMND:
    case CardValidationClass::valid_back_chip: return true;
    default: return false;
  }
}

}  // namespace

CardValidation::CardValidation(std::shared_ptr<SdkConfig> sdkConfig, CardValidationCallBack& callback,
                               std::shared_ptr<Interpreter> interpreter)
    : _validationCallBack(callback), _cardLiveness(std::move(interpreter)), _sdkConfig(std::move(sdkConfig)) {}

void CardValidation::changeCamera(const CameraDescription& cameraDescription) {
  _sdkConfig->cameraDescription = cameraDescription;
}

void CardValidation::detect(const CameraFrame& frame) {
  if (!_preparer.prepare(frame, *_sdkConfig, _upright, _crop)) return;
  detectImage(_crop);
}

void CardValidation::detectImage(const RgbaImage& image) {
  const std::optional<std::vector<float>> scores = _cardLiveness.predict(image);
  if (!scores) return;
  // Checked before the index becomes an enum value, which keeps the cast within the 26 known
  // classes.
  if (scores->size() != static_cast<std::size_t>(kCardModelClassCount)) {
    logLine("CardValidation: the card model gave " + std::to_string(scores->size()) + " scores, expected 26");
    return;
  }
  // The index is cast directly, so the enum's numbering has to follow the order of the model's
  // outputs.
  auto result = static_cast<CardValidationClass>(maxIndex(*scores));
  const bool isValid = isValidForStep(result, _sdkConfig->validationStep);
  // For example, valid_back_CCCD during CARDFRONT is reported as invalid_SIDE, while a class that
  // is not side-bound keeps its own name.
  if (!isValid && isSideBound(result)) result = CardValidationClass::invalid_SIDE;
  _validationCallBack.takePicture(image, result, isValid);
}

bool CardValidation::isValidForStep(CardValidationClass result, ValidationStep step) {
  // A passport is accepted at either step, before the side is looked at.
  if (result == CardValidationClass::valid_PASSPORT) return true;
  if (step == ValidationStep::CARDFRONT) {
    return result == CardValidationClass::valid_front_CCCD || result == CardValidationClass::valid_front_CMND ||
           result == CardValidationClass::valid_front_chip;
  }
  // Any step other than CARDFRONT is judged as the back.
  return result == CardValidationClass::valid_back_CCCD || result == CardValidationClass::valid_back_CMND ||
         result == CardValidationClass::valid_back_chip;
}

}  // namespace ekyc_sdk
