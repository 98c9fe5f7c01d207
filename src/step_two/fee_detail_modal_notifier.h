#pragma once

#include "../app/change_notifier.h"

namespace ekyc {

class NotifierRegistry;

// State of the fee table page.
class FeeDetailModalNotifier : public ChangeNotifier {
  Q_OBJECT

 public:
  explicit FeeDetailModalNotifier(NotifierRegistry& registry) : _registry(registry) {}

 private:
  [[maybe_unused]] NotifierRegistry& _registry;
};

}  // namespace ekyc
