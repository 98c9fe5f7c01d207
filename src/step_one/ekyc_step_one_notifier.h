#pragma once

#include "../app/change_notifier.h"
#include "../app/platform/camera_facility.h"

#include <QString>

#include <optional>
#include <vector>

namespace ekyc {

class NotifierRegistry;

// Step 1 state, read by the later steps too: partner code and the camera list.
class EKycStepOneNotifier : public ChangeNotifier {
  Q_OBJECT
  Q_PROPERTY(QString partnerCode READ partnerCode NOTIFY changed)

 public:
  explicit EKycStepOneNotifier(NotifierRegistry& registry) : _registry(registry) {}

  const QString& partnerCode() const { return _partnerCode; }
  // Stores without notifying.
  void setPartnerCode(const QString& code) { _partnerCode = code; }

  // Stores without notifying. Reading the list before it was set is a programming error.
  void setCameras(std::vector<CameraDescription> cameras) { _cameras = std::move(cameras); }
  const std::vector<CameraDescription>& cameras() const;

 private:
  [[maybe_unused]] NotifierRegistry& _registry;
  QString _partnerCode;
  std::optional<std::vector<CameraDescription>> _cameras;
};

}  // namespace ekyc
