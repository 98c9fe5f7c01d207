#pragma once

namespace ekyc {

class Navigator;
class NotifierRegistry;

// Names under which the flow's screens are opened.
namespace route_name {
inline constexpr const char* kStepOne = "EKycStepOne";
}  // namespace route_name

// Registers every screen of this build with the root stack.
void registerScreenRoutes(Navigator& navigator, NotifierRegistry& notifiers);

}  // namespace ekyc
