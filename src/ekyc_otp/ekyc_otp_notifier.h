#pragma once

#include "../app/change_notifier.h"

namespace ekyc {

class NotifierRegistry;

// OTP step state, shared by the step 1 and step 4 confirmations.
class EKycOTPNotifier : public ChangeNotifier {
  Q_OBJECT

 public:
  explicit EKycOTPNotifier(NotifierRegistry& registry) : _registry(registry) {}

 private:
  [[maybe_unused]] NotifierRegistry& _registry;
};

}  // namespace ekyc
