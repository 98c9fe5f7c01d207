#include "app/notifier_registry.h"
#include "ekyc_otp/ekyc_otp_notifier.h"
#include "step_four/ekyc_step_four_notifier.h"
#include "step_one/ekyc_step_one_notifier.h"

#include <gtest/gtest.h>

namespace ekyc {
namespace {

TEST(NotifierRegistryTest, SevenNotifiersInTheirOrder) {
  EXPECT_EQ(NotifierRegistry::registrationOrder(),
            (QStringList{"EKycStepOneNotifier", "EKycOTPNotifier", "FeeDetailModalNotifier", "EKycStepTwoNotifier",
                         "EKycStepFourNotifier", "EKycStepThreeNotifier", "EKycStepThreeLivenessNotifier"}));
}

TEST(NotifierRegistryTest, CreatedAtFirstUseOncePerRun) {
  NotifierRegistry registry;
  EXPECT_TRUE(registry.createdNotifiers().isEmpty());
  auto& four = registry.get<EKycStepFourNotifier>();
  auto& one = registry.get<EKycStepOneNotifier>();
  EXPECT_EQ(&registry.get<EKycStepOneNotifier>(), &one);
  EXPECT_EQ(&registry.get<EKycStepFourNotifier>(), &four);
  EXPECT_EQ(registry.createdNotifiers(), (QStringList{"EKycStepOneNotifier", "EKycStepFourNotifier"}));
}

TEST(NotifierRegistryTest, StateSurvivesBetweenReads) {
  NotifierRegistry registry;
  registry.get<EKycStepOneNotifier>().setPartnerCode(QStringLiteral("P1"));
  EXPECT_EQ(registry.get<EKycStepOneNotifier>().partnerCode(), QStringLiteral("P1"));
  EXPECT_THROW(registry.get<EKycStepOneNotifier>().cameras(), std::logic_error) << "read before it was set";
}

}  // namespace
}  // namespace ekyc
