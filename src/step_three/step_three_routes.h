#pragma once

namespace ekyc {

class Navigator;
class NotifierRegistry;

// Names under which the step 3 card screens are opened.
namespace route_name {
inline constexpr const char* kStepThreeFrontCamera = "EKycStepThreeFrontCamera";
inline constexpr const char* kStepThreeBackCamera = "EKycStepThreeBackCamera";
inline constexpr const char* kStepThreeFrontCameraReview = "EKycStepThreeFrontCameraReview";
inline constexpr const char* kStepThreeBackCameraReview = "EKycStepThreeBackCameraReview";
}  // namespace route_name

// The introduction, both card camera screens and both reviews.
void registerStepThreeCardRoutes(Navigator& navigator, NotifierRegistry& notifiers);

}  // namespace ekyc
