#include "screen_routes.h"

#include "../ekyc_otp/ekyc_otp_screen.h"
#include "../step_four/ekyc_contract_screen.h"
#include "../step_four/ekyc_step_four_confirm_screen.h"
#include "../step_four/ekyc_step_four_point_one_screen.h"
#include "../step_three/step_three_routes.h"
#include "../step_four/ekyc_step_four_point_two_screen.h"
#include "../step_three/ekyc_step_three_liveness.h"
#include "../step_two/ekyc_step_two_screen.h"
#include "../success/ekyc_success_screen.h"
#include "navigation/navigator.h"
#include "notifier_registry.h"

namespace ekyc {

void registerScreenRoutes(Navigator& navigator, NotifierRegistry& notifiers) {
  // Screens of steps that are not part of this build open the page that says so.
  navigator.registerRoute(QString::fromLatin1(route_name::kOtp), [&notifiers, &navigator](const QVariantMap& arguments) {
    return makeOtpRoute(notifiers, navigator, arguments);
  });
  navigator.registerRoute(QString::fromLatin1(route_name::kStepTwo), [&notifiers, &navigator](const QVariantMap& arguments) {
    return makeStepTwoRoute(notifiers, navigator, arguments);
  });
  navigator.registerRoute(QString::fromLatin1(route_name::kStepThreeLivenessInstruction),
                          [&notifiers, &navigator](const QVariantMap&) {
                            return makeLivenessInstructionRoute(notifiers, navigator);
                          });
  navigator.registerRoute(QString::fromLatin1(route_name::kStepThreeLiveness), [&notifiers, &navigator](const QVariantMap&) {
    return makeLivenessRoute(notifiers, navigator);
  });
  navigator.registerRoute(QString::fromLatin1(route_name::kStepFourPointOne), [&notifiers, &navigator](const QVariantMap&) {
    return makeStepFourPointOneRoute(notifiers, navigator);
  });
  navigator.registerRoute(QString::fromLatin1(route_name::kStepFourPointTwo), [&notifiers, &navigator](const QVariantMap&) {
    return makeStepFourPointTwoRoute(notifiers, navigator);
  });
  navigator.registerRoute(QString::fromLatin1(route_name::kStepFourConfirm), [&notifiers, &navigator](const QVariantMap&) {
    return makeStepFourConfirmRoute(notifiers, navigator);
  });
  navigator.registerRoute(QString::fromLatin1(route_name::kContract),
                          [&navigator](const QVariantMap&) { return makeContractRoute(navigator); });
  navigator.registerRoute(QString::fromLatin1(route_name::kSuccess), [&notifiers](const QVariantMap& arguments) {
    return makeSuccessRoute(notifiers, arguments);
  });
  registerStepThreeCardRoutes(navigator, notifiers);
}

}  // namespace ekyc
