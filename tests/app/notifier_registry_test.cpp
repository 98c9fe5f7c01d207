#include "app/notifier_registry.h"
#include "ekyc_otp/ekyc_otp_notifier.h"
#include "step_four/ekyc_step_four_notifier.h"
#include "step_one/ekyc_step_one_notifier.h"
#include "step_three/ekyc_step_three_liveness_notifier.h"
#include "step_three/ekyc_step_three_notifier.h"
#include "step_two/ekyc_step_two_notifier.h"
#include "step_two/fee_detail_modal_notifier.h"

#include <gtest/gtest.h>

namespace ekyc {
namespace {

template <class Notifier>
QString classNameOf() {
  return QString::fromLatin1(Notifier::staticMetaObject.className()).section(QStringLiteral("::"), -1);
}

// Each slot holds the notifier its name says, and the registry keeps its fixed order
// whatever order the notifiers are first used in.
TEST(NotifierRegistryTest, SevenNotifiersInTheirOrder) {
  const QStringList expected{"EKycStepOneNotifier",  "EKycOTPNotifier",       "FeeDetailModalNotifier",
                             "EKycStepTwoNotifier",  "EKycStepFourNotifier",  "EKycStepThreeNotifier",
                             "EKycStepThreeLivenessNotifier"};
  EXPECT_EQ(NotifierRegistry::registrationOrder(), expected);

  const auto alone = []<class Notifier>() {
    NotifierRegistry registry;
    registry.get<Notifier>();
    return std::pair{registry.createdNotifiers(), QStringList{classNameOf<Notifier>()}};
  };
  for (const auto& [created, name] :
       {alone.operator()<EKycStepOneNotifier>(), alone.operator()<EKycOTPNotifier>(),
        alone.operator()<FeeDetailModalNotifier>(), alone.operator()<EKycStepTwoNotifier>(),
        alone.operator()<EKycStepFourNotifier>(), alone.operator()<EKycStepThreeNotifier>(),
        alone.operator()<EKycStepThreeLivenessNotifier>()}) {
    EXPECT_EQ(created, name);
  }

  NotifierRegistry registry;
  registry.get<EKycStepThreeLivenessNotifier>();
  registry.get<EKycStepThreeNotifier>();
  registry.get<EKycStepFourNotifier>();
  registry.get<EKycStepTwoNotifier>();
  registry.get<FeeDetailModalNotifier>();
  registry.get<EKycOTPNotifier>();
  registry.get<EKycStepOneNotifier>();
  EXPECT_EQ(registry.createdNotifiers(), expected);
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
