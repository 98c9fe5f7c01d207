#include "ekyc_step_three_liveness_notifier.h"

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

}  // namespace ekyc
