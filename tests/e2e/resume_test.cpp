#include "apis/api_helper.h"
#include "app/desktop/reference_backend_process.h"
#include "flow_walk.h"
#include "log_capture.h"
#include "step_one/ekyc_step_one_notifier.h"
#include "step_two/ekyc_step_two_notifier.h"
#include "ui_driver.h"
#include "walk_step_four_one.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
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

  struct Landing {
    QString screen;
    QString stepTwoCode;  // the step code step 2 holds
    QString token;
  };

  // Registers and confirms the OTP on a fresh module, and settles step 2 the given way when
  // the step code leads there; where it lands.
  Landing walkTo(const ReferenceBackendProcess& backend, const QString& screenshotDir,
                 std::optional<flow::StepTwoWay> stepTwoWay = std::nullopt) {
    testing::UiDriver driver;
    testing::LogCapture log;
    EXPECT_TRUE(driver.start());
    ApiHelper::setBaseUrlOverride(backend.baseUrl());
    flow::WalkOptions options;
    options.screenshotDir = screenshotDir;
    options.idNumber = QStringLiteral("079203009876");
    options.otp = QString::fromLatin1(kOtp);
    options.stepTwoWay = stepTwoWay;
    const QString failure = flow::walkStepOneAndOtp(driver, options);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    // The run's log holds none of the secrets the backend and the applicant exchanged.
    const QString session = driver.module().notifiers().get<EKycStepOneNotifier>().sessionToConfirmed();
    const QString token = ApiHelper::getJWT();
    EXPECT_FALSE(session.isEmpty());
    EXPECT_FALSE(token.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("API_RESPONSE: ")));
    for (const QString& secret : {session, token, QString::fromLatin1(kOtp)}) {
      EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
    }
    return {driver.navigator().topName(), driver.module().notifiers().get<EKycStepTwoNotifier>().lastStep(), token};
  }
  QString walk(const ReferenceBackendProcess& backend, const QString& screenshotDir) {
    return walkTo(backend, screenshotDir).screen;
  }

  // The lead as the backend holds it.
  static QJsonObject leadInfo(const ReferenceBackendProcess& backend, const QString& token) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(backend.baseUrl() + QStringLiteral("user-api/lead-auth/private/api/leadInfo")));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject data = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("data")).toObject();
    reply->deleteLater();
    return data;
  }

  static QByteArray postJson(const ReferenceBackendProcess& backend, const char* path, const QString& body) {
    return flow::postJson(backend.baseUrl() + QString::fromLatin1(path), body.toUtf8());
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

TEST_F(ResumeTest, ASettledAccountNumberMovesTheStepCodeAndARestartResumesPastStepTwo) {
  auto backend = startBackend();
  // A special number found by its tail: step 2 goes on to step 3 and the backend holds step "2".
  const Landing searched = walkTo(*backend, shots.filePath(QStringLiteral("search")), flow::StepTwoWay::TailSearch);
  EXPECT_EQ(searched.screen, QStringLiteral("EKycStepThree"));
  EXPECT_EQ(searched.stepTwoCode, QString()) << "a new applicant opens step 2 with the empty code";
  const QJsonObject held = leadInfo(*backend, searched.token);
  EXPECT_EQ(held.value(QStringLiteral("lastStepCode")).toString(), QStringLiteral("2"));
  EXPECT_EQ(held.value(QStringLiteral("type")).toString(), QStringLiteral("SPECIAL"));
  EXPECT_TRUE(held.value(QStringLiteral("accountNumber")).toString().endsWith(QStringLiteral("686")));

  // A restarted module: the special applicant comes back to step 2 with the code "2", and taking
  // the phone number this time goes on to step 3 again.
  const Landing resumed = walkTo(*backend, shots.filePath(QStringLiteral("resumed")), flow::StepTwoWay::PhoneNumber);
  EXPECT_EQ(resumed.screen, QStringLiteral("EKycStepThree"));
  EXPECT_EQ(resumed.stepTwoCode, QStringLiteral("2"));
  const QJsonObject changed = leadInfo(*backend, resumed.token);
  EXPECT_EQ(changed.value(QStringLiteral("type")).toString(), QStringLiteral("NORMAL"));
  EXPECT_EQ(changed.value(QStringLiteral("accountNumber")).toString(), QStringLiteral("0912345678"));

  // Now an ordinary application at step "2": the OTP leads straight to step 3.
  const Landing again = walkTo(*backend, shots.filePath(QStringLiteral("again")));
  EXPECT_EQ(again.screen, QStringLiteral("EKycStepThree"));
}

// The main job and the window run register the same applicant on every start, against one
// database: the backend they start must not run out of OTP codes for them.
TEST_F(ResumeTest, TheDevelopmentBackendSendsCodesToTheSameApplicantRunAfterRun) {
  QString error;
  const auto backend = startDevelopmentBackend(state.path(), &error);
  ASSERT_TRUE(backend) << error.toStdString();
  for (int run = 0; run < 12; ++run) {
    const QByteArray reply = postJson(
        *backend, "user-api/lead-auth/public/api/register",
        QStringLiteral(R"({"phone":"0912345678","pid":"079203001234","channel":"MOBILE_XRM/android","partnerCode":""})"));
    EXPECT_TRUE(reply.contains(R"("code":"LEAD-01")")) << run << ": " << reply.toStdString();
  }
}

}  // namespace
}  // namespace ekyc
