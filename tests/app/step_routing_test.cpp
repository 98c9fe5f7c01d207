#include "app/navigation/step_routing.h"

#include <gtest/gtest.h>

namespace ekyc {
namespace {

std::optional<StepRoute> stepTwo(const char* code) {
  return StepRoute{QStringLiteral("EKycStepTwo"), {{QStringLiteral("lastStep"), QString::fromLatin1(code)}}};
}
std::optional<StepRoute> screen(const char* name) { return StepRoute{QString::fromLatin1(name), {}}; }

struct RoutingCase {
  const char* code;
  const char* type;
  std::optional<StepRoute> afterOtp;
  std::optional<StepRoute> fromStepTwo;
};

TEST(StepRoutingTest, BothPlacesFollowTheTable) {
  const RoutingCase cases[] = {
      {"", "", stepTwo(""), screen("EKycStepThree")},
      {"1", "", stepTwo(""), stepTwo("")},
      {"12", "", stepTwo(""), stepTwo("")},
      {"2", "", screen("EKycStepThree"), screen("EKycStepThree")},
      {"2-5", "", screen("EKycStepThree"), screen("EKycStepThree")},
      {"3-0", "", screen("EKycStepThree"), screen("EKycStepThree")},
      {"3-1", "NORMAL", screen("EKycStepThree"), screen("EKycStepThree")},
      {"3-2", "", screen("EKycStepThree"), screen("EKycStepThree")},
      {"3-3", "", screen("EKycStepFourPointOne"), screen("EKycStepFourPointOne")},
      {"4-1", "", screen("EKycStepFourPointTwo"), screen("EKycStepFourPointTwo")},
      {"4-2", "", screen("EKycStepFourPointTwo"), screen("EKycStepFourPointTwo")},
      {"3", "", std::nullopt, std::nullopt},
      {"3-4", "", std::nullopt, std::nullopt},
      {"4", "", std::nullopt, std::nullopt},
      {"4-3", "", std::nullopt, std::nullopt},
      {"5", "", std::nullopt, std::nullopt},
      {"x", "", std::nullopt, std::nullopt},
      {"3-3", "special ", stepTwo("3-3"), screen("EKycStepFourPointOne")},
      {"", " Special", stepTwo(""), screen("EKycStepThree")},
      {"9", "SPECIAL", stepTwo("9"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " / " + c.type);
    EXPECT_EQ(routeAfterOtp(QString::fromLatin1(c.code), QString::fromLatin1(c.type)), c.afterOtp);
    EXPECT_EQ(routeFromStepTwo(QString::fromLatin1(c.code)), c.fromStepTwo);
  }
}

}  // namespace
}  // namespace ekyc
