/*
 * Holds one slot per notifier type and fills it when get() first asks for that type. Each notifier
 * is built with a reference to the registry, through which it can reach the others.
 */
#include "notifier_registry.h"

#include "../ekyc_otp/ekyc_otp_notifier.h"
#include "../step_four/ekyc_step_four_notifier.h"
#include "../step_one/ekyc_step_one_notifier.h"
#include "../step_three/ekyc_step_three_liveness_notifier.h"
#include "../step_three/ekyc_step_three_notifier.h"
#include "../step_two/ekyc_step_two_notifier.h"
#include "../step_two/fee_detail_modal_notifier.h"

namespace ekyc {

// Defined here because destroying the slots needs the complete notifier types, which the header
// only declares.
NotifierRegistry::NotifierRegistry() = default;
NotifierRegistry::~NotifierRegistry() = default;

QStringList NotifierRegistry::registrationOrder() {
  // The names must follow the order of the slots tuple, because createdNotifiers matches them by
  // position.
  return {QStringLiteral("EKycStepOneNotifier"),   QStringLiteral("EKycOTPNotifier"),
          QStringLiteral("FeeDetailModalNotifier"), QStringLiteral("EKycStepTwoNotifier"),
          QStringLiteral("EKycStepFourNotifier"),  QStringLiteral("EKycStepThreeNotifier"),
          QStringLiteral("EKycStepThreeLivenessNotifier")};
}

template <typename Notifier>
Notifier& NotifierRegistry::get() {
  auto& slot = std::get<std::unique_ptr<Notifier>>(_slots);
  // The slot is still empty while the constructor runs, so a constructor must not ask for its own
  // type.
  if (!slot) slot = std::make_unique<Notifier>(*this);
  return *slot;
}

// The template body is visible only here, so a type used elsewhere needs its line in this list.
template EKycStepOneNotifier& NotifierRegistry::get<EKycStepOneNotifier>();
template EKycOTPNotifier& NotifierRegistry::get<EKycOTPNotifier>();
template FeeDetailModalNotifier& NotifierRegistry::get<FeeDetailModalNotifier>();
template EKycStepTwoNotifier& NotifierRegistry::get<EKycStepTwoNotifier>();
template EKycStepFourNotifier& NotifierRegistry::get<EKycStepFourNotifier>();
template EKycStepThreeNotifier& NotifierRegistry::get<EKycStepThreeNotifier>();
template EKycStepThreeLivenessNotifier& NotifierRegistry::get<EKycStepThreeLivenessNotifier>();

QStringList NotifierRegistry::createdNotifiers() const {
  const QStringList order = registrationOrder();
  QStringList created;
  int position = 0;
  // Empty slots advance the position too: with only slots 0 and 2 filled, names 0 and 2 are
  // returned.
  std::apply([&](const auto&... slot) { ((slot ? void(created << order[position++]) : void(position++)), ...); },
             _slots);
  return created;
}

}  // namespace ekyc
