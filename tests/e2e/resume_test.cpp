#include "apis/api_helper.h"
#include "app/desktop/reference_backend_process.h"
#include "flow_walk.h"
#include "log_capture.h"
#include "step_one/ekyc_step_one_notifier.h"
#include "ui_driver.h"

#include <QEventLoop>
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

  // Registers and confirms the OTP on a fresh module; returns the screen it lands on.
  QString walk(const ReferenceBackendProcess& backend, const QString& screenshotDir) {
    testing::UiDriver driver;
    testing::LogCapture log;
    EXPECT_TRUE(driver.start());
    ApiHelper::setBaseUrlOverride(backend.baseUrl());
    flow::WalkOptions options;
    options.screenshotDir = screenshotDir;
    options.idNumber = QStringLiteral("079203009876");
    options.otp = QString::fromLatin1(kOtp);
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
    return driver.navigator().topName();
  }

  // The reply body, or an empty one when the request failed.
  static QByteArray postJson(const ReferenceBackendProcess& backend, const char* path, const QString& body) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(backend.baseUrl() + QString::fromLatin1(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = network.post(request, body.toUtf8());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return answer;
  }

  static bool moveLead(const ReferenceBackendProcess& backend, const char* lastStep) {
    return !postJson(backend, "__admin/lead",
                     QStringLiteral(R"({"pid":"079203009876","lastStep":"%1","type":"NORMAL"})").arg(QString::fromLatin1(lastStep)))
                .isEmpty();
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
  ASSERT_TRUE(moveLead(*backend, "3-3"));
  EXPECT_EQ(walk(*backend, shots.filePath(QStringLiteral("third"))), QStringLiteral("EKycStepFourPointOne"));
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
