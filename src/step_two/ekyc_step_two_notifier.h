#pragma once

#include "../app/change_notifier.h"
#include "../app/navigation/screen_context.h"

#include <QString>

namespace ekyc {

class NotifierRegistry;

// Step 2 state: the account number choice, and where the applicant goes once it is settled.
class EKycStepTwoNotifier : public ChangeNotifier {
  Q_OBJECT
  Q_PROPERTY(QString lastStep READ lastStep NOTIFY changed)

 public:
  explicit EKycStepTwoNotifier(NotifierRegistry& registry) : _registry(registry) {}

  const QString& lastStep() const { return _lastStep; }
  // The step code the step 2 screen opened with.
  void setLastStep(const QString& code) { _lastStep = code; }
  // Back to a fresh choice (the step code stays); does not notify.
  void clearData();
  // Resets the choice, then opens the screen the step code leads to on top of `context`.
  void navigateStep(ScreenContext context);

 private:
  [[maybe_unused]] NotifierRegistry& _registry;
  QString _lastStep;
};

}  // namespace ekyc
