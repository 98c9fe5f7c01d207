#pragma once

#include "../app/change_notifier.h"

#include <QString>

#include <memory>
#include <vector>

namespace ekyc_sdk {
class FaceValidation;
}

namespace ekyc {

class NotifierRegistry;

// Step 3 state of the liveness video: the record button's state and the guidance line.
// It also keeps the face validators of closed video screens until the flow ends, when
// their workers are stopped and joined.
class EKycStepThreeLivenessNotifier : public ChangeNotifier {
  Q_OBJECT
  Q_PROPERTY(int captureButtonState READ captureButtonState NOTIFY changed)
  Q_PROPERTY(QString livenessMessage READ livenessMessage NOTIFY changed)

 public:
  // 0 disabled, 1 ready to record, 2 recording, 4 processing the upload.
  static constexpr int kDisabled = 0;
  static constexpr int kReady = 1;
  static constexpr int kRecording = 2;
  static constexpr int kProcessing = 4;

  explicit EKycStepThreeLivenessNotifier(NotifierRegistry& registry);
  ~EKycStepThreeLivenessNotifier() override;

  int captureButtonState() const { return _captureButtonState; }
  const QString& livenessMessage() const { return _livenessMessage; }

  void setSaptureButtonState(int state);
  void setLivenessMessage(const QString& text);
  void clearData();

  // A closed screen's validator: silenced by the screen, destroyed with this notifier.
  void keepValidatorUntilFlowEnds(std::unique_ptr<ekyc_sdk::FaceValidation> validation);
  int keptValidators() const { return static_cast<int>(_keptValidators.size()); }

 private:
  [[maybe_unused]] NotifierRegistry& _registry;
  int _captureButtonState = kDisabled;
  QString _livenessMessage;
  std::vector<std::unique_ptr<ekyc_sdk::FaceValidation>> _keptValidators;
};

}  // namespace ekyc
