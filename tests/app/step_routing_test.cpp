/*
 * Checks which screen a step code and a type lead to, after the OTP and on leaving step two. A
 * table test calls the two routing functions directly and compares the routes they return,
 * arguments included, with no navigator involved. A second test sets the code on the step-two
 * notifier, lets it navigate on a real stack and reads back the route names, so it covers the path
 * from code to opened screen.
 */
#include "app/navigation/navigator.h"
#include "app/navigation/screen_context.h"
#include "app/navigation/step_routing.h"
#include "app/notifier_registry.h"
#include "step_two/ekyc_step_two_notifier.h"

#include <gtest/gtest.h>

namespace ekyc {
namespace {

// The code travels back as the lastStep argument, so a row can tell stepTwo("3-3") from
// stepTwo("") although both name the same screen.
std::optional<StepRoute> stepTwo(const char* code) {
  return StepRoute{QStringLiteral("EKycStepTwo"), {{QStringLiteral("lastStep"), QString::fromLatin1(code)}}};
}
std::optional<StepRoute> screen(const char* name) { return StepRoute{QString::fromLatin1(name), {}}; }

struct RoutingCase {
  const char* code;
  const char* type;
  // std::nullopt here means that the code leads to no screen at all, not that the row skips the
  // check.
  std::optional<StepRoute> afterOtp;
  std::optional<StepRoute> fromStepTwo;
};

TEST(StepRoutingTest, BothPlacesFollowTheTable) {
  // The type matters only after the OTP: routeFromStepTwo takes just the code. With "special ",
  // code "3-3" goes to step two instead of EKycStepFourPointOne, and the stray space and mixed
  // case in the rows show that neither may affect the match. With that type even the unknown code
  // "9" gets a route after the OTP, yet none from step two.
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

// Once step 2 has settled the number, the next screen goes on top: step 2 stays below it.
TEST(StepRoutingTest, StepTwoOpensTheNextScreenOnTopOfItself) {
  // A null name marks a code without a route: the stack must then stay as it was.
  const std::pair<const char*, const char*> cases[] = {
      {"", "EKycStepThree"}, {"3-3", "EKycStepFourPointOne"}, {"4-2", "EKycStepFourPointTwo"}, {"3-4", nullptr}};
  for (const auto& [code, next] : cases) {
    SCOPED_TRACE(code);
    Navigator navigator;
    navigator.setRoot(navigator.makeRoute(QStringLiteral("EKycStepOne")));
    Route stepTwo = navigator.makeRoute(QStringLiteral("EKycStepTwo"));
    stepTwo.screenState = new QObject;
    // This pointer tells ScreenContext::of which screen is asking. It is read before the route is
    // moved into the navigator, as stepTwo must not be relied on afterwards.
    const QObject* stepTwoState = stepTwo.screenState;
    navigator.push(std::move(stepTwo));
    NotifierRegistry registry;
    auto& notifier = registry.get<EKycStepTwoNotifier>();
    notifier.setLastStep(QString::fromLatin1(code));

    notifier.navigateStep(ScreenContext::of(&navigator, stepTwoState));
    // For "3-3" the whole stack must read EKycStepOne, EKycStepTwo, EKycStepFourPointOne;
    // comparing the full list also catches a replaced or doubled step two.
    QStringList expected{"EKycStepOne", "EKycStepTwo"};
    if (next) expected << QString::fromLatin1(next);
    EXPECT_EQ(navigator.routeNames(), expected);
    EXPECT_EQ(notifier.lastStep(), QString::fromLatin1(code)) << "clearing the choice keeps the step code";
  }
}

}  // namespace
}  // namespace ekyc
