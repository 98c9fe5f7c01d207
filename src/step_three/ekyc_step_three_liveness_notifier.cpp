#include "ekyc_step_three_liveness_notifier.h"

#include "ekyc_sdk/face_validation.h"

namespace ekyc {

EKycStepThreeLivenessNotifier::EKycStepThreeLivenessNotifier(NotifierRegistry& registry) : _registry(registry) {}

EKycStepThreeLivenessNotifier::~EKycStepThreeLivenessNotifier() = default;

void EKycStepThreeLivenessNotifier::setSaptureButtonState(int state) {
  _captureButtonState = state;
  notifyListeners();
}

void EKycStepThreeLivenessNotifier::setLivenessMessage(const QString& text) {
  _livenessMessage = text;
  notifyListeners();
}

void EKycStepThreeLivenessNotifier::clearData() {
  _captureButtonState = kDisabled;
  _livenessMessage.clear();
  notifyListeners();
}

void EKycStepThreeLivenessNotifier::keepValidatorUntilFlowEnds(std::unique_ptr<ekyc_sdk::FaceValidation> validation) {
  if (validation) _keptValidators.push_back(std::move(validation));
}

}  // namespace ekyc
