#pragma once

#include <QStringList>

#include <memory>
#include <tuple>

namespace ekyc {

class EKycStepOneNotifier;
class EKycOTPNotifier;
class FeeDetailModalNotifier;
class EKycStepTwoNotifier;
class EKycStepFourNotifier;
class EKycStepThreeNotifier;
class EKycStepThreeLivenessNotifier;

// The step notifiers registered at the root of the screen tree: one instance each for the
// whole run, created at first use and released with the root.
class NotifierRegistry {
 public:
  NotifierRegistry();
  ~NotifierRegistry();
  NotifierRegistry(const NotifierRegistry&) = delete;
  NotifierRegistry& operator=(const NotifierRegistry&) = delete;

  // Class names in the order they are registered.
  static QStringList registrationOrder();

  template <typename Notifier>
  Notifier& get();

  // Names of the notifiers created so far, in registration order.
  QStringList createdNotifiers() const;

 private:
  std::tuple<std::unique_ptr<EKycStepOneNotifier>, std::unique_ptr<EKycOTPNotifier>,
             std::unique_ptr<FeeDetailModalNotifier>, std::unique_ptr<EKycStepTwoNotifier>,
             std::unique_ptr<EKycStepFourNotifier>, std::unique_ptr<EKycStepThreeNotifier>,
             std::unique_ptr<EKycStepThreeLivenessNotifier>>
      _slots;
};

}  // namespace ekyc
