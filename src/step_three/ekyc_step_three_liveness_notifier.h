#pragma once

#include "../app/change_notifier.h"

#include <QString>


namespace ekyc {

class NotifierRegistry;

// Step 3 state of the liveness video: the record button's state and the guidance line.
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

 private:
  [[maybe_unused]] NotifierRegistry& _registry;
  int _captureButtonState = kDisabled;
  QString _livenessMessage;
};

}  // namespace ekyc
