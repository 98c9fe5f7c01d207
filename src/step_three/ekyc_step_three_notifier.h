#pragma once

#include "../app/change_notifier.h"

namespace ekyc {

class NotifierRegistry;

// Step 3 state: the ID card captures and their readings.
class EKycStepThreeNotifier : public ChangeNotifier {
  Q_OBJECT

 public:
  explicit EKycStepThreeNotifier(NotifierRegistry& registry) : _registry(registry) {}

 private:
  [[maybe_unused]] NotifierRegistry& _registry;
};

}  // namespace ekyc
