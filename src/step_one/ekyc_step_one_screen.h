#pragma once

#include "../app/navigation/route.h"
#include "../app/platform/camera_facility.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace ekyc {

class EKycStepOneNotifier;
class Navigator;
class NotifierRegistry;

// State of the step 1 screen. Created with the screen: loads the host configuration and
// hands the camera list to the step 1 notifier.
class EKycStepOneState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* notifier READ notifierObject CONSTANT)
  Q_PROPERTY(int buildRevision READ buildRevision NOTIFY rebuildRequested)

 public:
  EKycStepOneState(EKycStepOneNotifier& notifier, Navigator& navigator, std::vector<CameraDescription> cameras);

  QObject* notifierObject() const;
  int buildRevision() const { return _buildRevision; }

  // Back icon of the step indicator: leaves the flow (asking the host first on iOS).
  Q_INVOKABLE void back();

  Q_INVOKABLE void setPhoneNumber(const QString& text);
  Q_INVOKABLE void setIdNumber(const QString& text);
  Q_INVOKABLE void validatePhoneNumber();
  Q_INVOKABLE void submit();
  // The line under the phone field: "Còn lại 7/10 số".
  Q_INVOKABLE QString phoneRemainder(const QString& text) const;

 signals:
  void rebuildRequested();

 private:
  void loadConfig();

  QPointer<EKycStepOneNotifier> _notifier;
  QPointer<Navigator> _navigator;
  int _buildRevision = 0;
  bool _closeQuestionPending = false;
};

Route makeStepOneRoute(NotifierRegistry& notifiers, Navigator& navigator, std::vector<CameraDescription> cameras);

}  // namespace ekyc
