#pragma once

#include "../app/change_notifier.h"

namespace ekyc {

class NotifierRegistry;

// Step 3 state of the liveness video.
class EKycStepThreeLivenessNotifier : public ChangeNotifier {
  Q_OBJECT

 public:
  explicit EKycStepThreeLivenessNotifier(NotifierRegistry& registry) : _registry(registry) {}

 private:
  [[maybe_unused]] NotifierRegistry& _registry;
};

}  // namespace ekyc
