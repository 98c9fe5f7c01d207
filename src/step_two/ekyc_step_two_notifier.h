#pragma once

#include "../app/change_notifier.h"

namespace ekyc {

class NotifierRegistry;

// Step 2 state: the account number choice and resume routing.
class EKycStepTwoNotifier : public ChangeNotifier {
  Q_OBJECT

 public:
  explicit EKycStepTwoNotifier(NotifierRegistry& registry) : _registry(registry) {}

 private:
  [[maybe_unused]] NotifierRegistry& _registry;
};

}  // namespace ekyc
