#include "apis/api_helper.h"
#include "apis/step_four_api.h"
#include "app/desktop/reference_backend_process.h"
#include "run_task.h"
#include "ui_driver.h"
#include "walk_step_four_one.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

// A resumed applicant fills in step 4.1 on screen against the real reference backend.
TEST(StepFourOneEndToEnd, AResumedApplicantSubmitsStepFourOneAndReachesStepFourTwo) {
  QTemporaryDir state;
  QTemporaryDir shots;
  ReferenceBackendProcess::Options options;
  options.stateDir = state.path();
  options.fixedOtp = QStringLiteral("135790");
  options.extraArguments = {QStringLiteral("--admin")};
  ReferenceBackendProcess backend(options);
  QString error;
  ASSERT_TRUE(backend.start(&error)) << error.toStdString();

  testing::UiDriver driver;
  ASSERT_TRUE(driver.start());
  ApiHelper::setBaseUrlOverride(backend.baseUrl());
  flow::WalkOptions walk;
  walk.screenshotDir = shots.path();
  walk.phone = QStringLiteral("0912345042");
  walk.idNumber = QStringLiteral("079203004242");
  walk.otp = QStringLiteral("135790");
  const QString failure = flow::walkStepFourPointOne(driver, backend.baseUrl(), walk);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycStepFourPointTwo"));

  // The backend holds what was chosen on screen.
  const LeadInfoResponseModel41 lead = testing::runTask(StepFourApi::getLeadInfo41());
  EXPECT_EQ(lead.data.gender, QStringLiteral("0"));
  EXPECT_EQ(lead.data.residentialProvinceCode, QStringLiteral("01"));
  EXPECT_EQ(lead.data.residentialWard, QStringLiteral("Phường Liễu Giai"));
  EXPECT_EQ(lead.data.residentialAddress, QStringLiteral("Số 12 Liễu Giai"));
  EXPECT_FALSE(lead.data.isUseCurAddress);
  EXPECT_EQ(lead.data.currentProvince, QStringLiteral("Thành phố Hồ Chí Minh"));
  EXPECT_EQ(lead.data.currentAddress, QStringLiteral("45 Lê Thánh Tôn"));
  EXPECT_EQ(lead.data.uses, QStringLiteral("SALARY"));
}

}  // namespace
}  // namespace ekyc
