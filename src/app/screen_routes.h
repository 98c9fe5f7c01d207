#pragma once

namespace ekyc {

class Navigator;
class NotifierRegistry;

// Names under which the flow's screens are opened.
namespace route_name {
inline constexpr const char* kStepOne = "EKycStepOne";
inline constexpr const char* kOtp = "EKycOtp";
inline constexpr const char* kStepTwo = "EKycStepTwo";
inline constexpr const char* kStepThree = "EKycStepThree";
inline constexpr const char* kStepThreeLivenessInstruction = "EKycStepThreeLivenessInstruction";
inline constexpr const char* kStepThreeLiveness = "EKycStepThreeLiveness";
inline constexpr const char* kStepFourPointOne = "EKycStepFourPointOne";
inline constexpr const char* kStepFourPointTwo = "EKycStepFourPointTwo";
inline constexpr const char* kStepFourConfirm = "EKycStepFourConfirm";
inline constexpr const char* kContract = "EKycContract";
inline constexpr const char* kSuccess = "EKycSuccess";
}  // namespace route_name

// Registers every screen of this build with the root stack.
void registerScreenRoutes(Navigator& navigator, NotifierRegistry& notifiers);

}  // namespace ekyc
