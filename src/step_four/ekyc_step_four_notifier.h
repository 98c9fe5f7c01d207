#pragma once

#include "../app/change_notifier.h"

namespace ekyc {

class NotifierRegistry;

// Step 4 state: additional information, services and the final confirmation.
class EKycStepFourNotifier : public ChangeNotifier {
  Q_OBJECT

 public:
  explicit EKycStepFourNotifier(NotifierRegistry& registry) : _registry(registry) {}

 private:
  [[maybe_unused]] NotifierRegistry& _registry;
};

}  // namespace ekyc
