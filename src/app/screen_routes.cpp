#include "screen_routes.h"

#include "navigation/navigator.h"
#include "notifier_registry.h"

namespace ekyc {

void registerScreenRoutes(Navigator& navigator, NotifierRegistry& notifiers) {
  // Each step registers its screens here as it joins the build.
  (void)navigator;
  (void)notifiers;
}

}  // namespace ekyc
