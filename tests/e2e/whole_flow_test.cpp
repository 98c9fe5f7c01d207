#include "apis/api_helper.h"
#include "apis/models/json_fields.h"
#include "app/desktop/reference_backend_process.h"
#include "log_capture.h"
#include "ui_driver.h"
#include "walk_step_four_one.h"
#include "walk_step_four_two.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using json_fields::Json;

class WholeFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReferenceBackendProcess::Options options;
    options.stateDir = state.path();
    options.fixedOtp = QStringLiteral("135790");
    options.extraArguments = {QStringLiteral("--admin")};
    backend = std::make_unique<ReferenceBackendProcess>(options);
    QString error;
    ASSERT_TRUE(backend->start(&error)) << error.toStdString();
  }
  // A page of the backend: its HTTP status and body.
  std::pair<int, QString> page(const QString& path) {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(backend->baseUrl() + path)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const std::pair<int, QString> answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                         QString::fromUtf8(reply->readAll())};
    reply->deleteLater();
    return answer;
  }

  QTemporaryDir state;
  QTemporaryDir shots;
  std::unique_ptr<ReferenceBackendProcess> backend;
};

// Registration and OTP on screen, the applicant put at the end of step 3 by the backend's admin
// control, then step 4 on screen to the success screen and the host's "success" call.
TEST_F(WholeFlowTest, AnApplicantGoesFromStepOneToTheHostsSuccessCallWithTheFinishRecord) {
  testing::LogCapture log;
  testing::UiDriver driver;
  ASSERT_TRUE(driver.start());
  ApiHelper::setBaseUrlOverride(backend->baseUrl());
  flow::WalkOptions walk;
  walk.screenshotDir = shots.path();
  walk.phone = QStringLiteral("0912345043");
  walk.idNumber = QStringLiteral("079203004343");
  walk.otp = QStringLiteral("135790");
  QString failure = flow::walkStepFourPointOne(driver, backend->baseUrl(), walk);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  const QString token = ApiHelper::getJWT();
  failure = flow::walkStepFourPointTwoToSuccess(driver, walk);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

  // The contract page was read back from the web view.
  EXPECT_TRUE(log.contains(QStringLiteral("FLOW: the contract page shows \"Giấy đăng ký kiêm hợp đồng\"")));
  // The host received the finish record: the envelope with the data as a JSON text.
  const auto calls = driver.host().callsOn(QStringLiteral("success"));
  ASSERT_EQ(calls.size(), 1);
  const Json sent = Json::parse(calls.front().argument.toMap().value(QStringLiteral("data")).toString().toStdString());
  EXPECT_EQ(sent["status"], "SUCCESS");
  const Json data = Json::parse(sent["data"].get<std::string>());
  EXPECT_EQ(data.size(), 21u);
  EXPECT_EQ(data["cardName"], "Thẻ ghi nợ quốc tế Visa");
  EXPECT_FALSE(data["dovUserName"].get<std::string>().empty());
  EXPECT_TRUE(data["addressBranch"].get<std::string>().find("Chi nhánh Ba Đình") != std::string::npos);
  EXPECT_TRUE(driver.host().callsOn(QStringLiteral("event")).size() > 0);
  // Neither the token nor the contract address with it reached the module's log.
  for (const QString& line : log.lines()) {
    EXPECT_FALSE(line.contains(token)) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("contract?token"))) << line.toStdString();
  }
}

TEST_F(WholeFlowTest, TheContractPageRefusesAMissingOrWrongTokenReadably) {
  for (const QString& path : {QStringLiteral("contract"), QStringLiteral("contract?token=not-a-token")}) {
    const auto [status, body] = page(path);
    EXPECT_EQ(status, 401) << path.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Không thể hiển thị hợp đồng"))) << path.toStdString();
  }
}

}  // namespace
}  // namespace ekyc
