#include "ekyc_step_two_notifier.h"

#include "../app/navigation/step_routing.h"

namespace ekyc {

void EKycStepTwoNotifier::clearData() {}

void EKycStepTwoNotifier::navigateStep(ScreenContext context) {
  clearData();
  const auto target = routeFromStepTwo(_lastStep);
  if (target && context) context.navigator->pushNamed(target->screen, target->arguments);
}

}  // namespace ekyc
