#include "apis/api_helper.h"
#include "app/desktop/reference_backend_process.h"
#include "flow_walk.h"
#include "walk_step_four_one.h"
#include "ui_driver.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

constexpr const char* kOtp = "135790";

// The real reference backend on loopback, state in a folder that survives its restarts.
class ResumeTest : public ::testing::Test {
 protected:
  std::unique_ptr<ReferenceBackendProcess> startBackend() {
    ReferenceBackendProcess::Options options;
    options.stateDir = state.path();
    options.fixedOtp = QString::fromLatin1(kOtp);
    options.extraArguments = {QStringLiteral("--admin")};
    auto backend = std::make_unique<ReferenceBackendProcess>(options);
    QString error;
    EXPECT_TRUE(backend->start(&error)) << error.toStdString();
    return backend;
  }

  // Registers and confirms the OTP on a fresh module; returns the screen it lands on.
  QString walk(const ReferenceBackendProcess& backend, const QString& screenshotDir) {
    testing::UiDriver driver;
    EXPECT_TRUE(driver.start());
    ApiHelper::setBaseUrlOverride(backend.baseUrl());
    flow::WalkOptions options;
    options.screenshotDir = screenshotDir;
    options.idNumber = QStringLiteral("079203009876");
    options.otp = QString::fromLatin1(kOtp);
    const QString failure = flow::walkStepOneAndOtp(driver, options);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    return driver.navigator().topName();
  }

  QTemporaryDir state;
  QTemporaryDir shots;
};

TEST_F(ResumeTest, ARestartedApplicantResumesWhereTheBackendSaysItStopped) {
  {
    auto backend = startBackend();
    EXPECT_EQ(walk(*backend, shots.filePath(QStringLiteral("first"))), QStringLiteral("EKycStepTwo"))
        << "a new applicant continues with the account number";
  }
  // Both the backend and the module start again; the applicant registers once more.
  auto backend = startBackend();
  EXPECT_EQ(walk(*backend, shots.filePath(QStringLiteral("second"))), QStringLiteral("EKycStepTwo"));

  // Further on in the application, the same registration resumes further on.
  ASSERT_TRUE(flow::moveLead(backend->baseUrl(), QStringLiteral("079203009876"), QStringLiteral("3-3")));
  EXPECT_EQ(walk(*backend, shots.filePath(QStringLiteral("third"))), QStringLiteral("EKycStepFourPointOne"));
}

}  // namespace
}  // namespace ekyc
