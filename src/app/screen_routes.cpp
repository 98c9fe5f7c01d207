#include "screen_routes.h"

#include "../ekyc_otp/ekyc_otp_screen.h"
#include "../step_four/ekyc_step_four_point_one_screen.h"
#include "../step_three/step_three_routes.h"
#include "../step_two/ekyc_step_two_screen.h"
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
  navigator.registerRoute(QString::fromLatin1(route_name::kStepFourPointOne), [&notifiers, &navigator](const QVariantMap&) {
    return makeStepFourPointOneRoute(notifiers, navigator);
  });
  registerStepThreeCardRoutes(navigator, notifiers);
}

}  // namespace ekyc
