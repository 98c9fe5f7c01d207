#include "app/host/host_channels.h"
#include "app/platform/operating_system.h"
#include "flow_fixture.h"
#include "success/ekyc_success_screen.h"
#include "success/success_route.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using json_fields::Json;

FinishResponseModel finish(const Json& data) {
  return FinishResponseModel::fromJson(
      {{"status", "SUCCESS"}, {"code", "FIN-00"}, {"message", ""}, {"path", "p"}, {"requestId", "r"}, {"data", data}});
}

class SuccessTest : public testing::FlowTest {
 protected:
  EKycSuccessState* open(const FinishResponseModel& reply) {
    // The success event reads the lead once.
    server.enqueueJson(200, R"({"status":"SUCCESS","code":"","message":"","path":"","requestId":"","data":{"isEtb":"false"}})");
    pushSuccessScreen(driver.navigator(), reply);
    driver.waitForItem(QStringLiteral("success.login"));
    return qobject_cast<EKycSuccessState*>(driver.navigator().topScreenState());
  }
  static QStringList labels(const EKycSuccessState& state) {
    QStringList shown;
    for (const QVariant& row : state.rows()) {
      const QVariantMap map = row.toMap();
      shown << (map.value(QStringLiteral("separator")).toBool() ? QStringLiteral("---")
                                                                 : map.value(QStringLiteral("label")).toString() + QStringLiteral("=") +
                                                                       map.value(QStringLiteral("value")).toString());
    }
    return shown;
  }
};

TEST_F(SuccessTest, EveryRowShowsUnderItsCondition) {
  struct Case {
    Json data;
    QStringList rows;
  };
  const std::vector<Case> cases = {
      {{{"fullName", "An"}, {"accountNumber", "0912345678"}},
       {"Họ và tên=An", "Số tài khoản=0912345678", "---", "Hạn mức giao dịch=100.000.000 VND/Tháng",
        "Thẻ đăng ký=Không đăng ký", "---"}},
      // No card: the delivery address is hidden even when sent.
      {{{"fullName", "An"}, {"accountNumber", "1"}, {"addressReceiveCard", "12 Liễu Giai"}, {"dovUserName", "an_nguyen"}},
       {"Họ và tên=An", "Số tài khoản=1", "---", "Tên đăng nhập ZabrelIXO=an_nguyen",
        "Hạn mức giao dịch=100.000.000 VND/Tháng", "Thẻ đăng ký=Không đăng ký", "---"}},
      // A fee unchanged with " VND"; the branch equal to the delivery address apart from case is hidden.
      {{{"fullName", "An"}, {"accountNumber", "0988886868"}, {"fee", "50000"}, {"van", "968000000007"},
        {"timeOfHolding", "20/12/2026 10:00"}, {"cardName", "Thẻ Napas"}, {"addressReceiveCard", "CN Ba Đình, 54A"},
        {"addressBranch", "cn ba đình, 54a"}},
       {"Họ và tên=An", "Số tài khoản=0988886868", "Phí mở tài khoản=50000 VND", "Số tài khoản thu phí=968000000007",
        "Giao dịch cần thanh toán trước =20/12/2026 10:00", "---", "Hạn mức giao dịch=100.000.000 VND/Tháng",
        "Thẻ đăng ký=Thẻ Napas", "---", "Địa chỉ nhận thẻ=CN Ba Đình, 54A"}},
      {{{"fullName", "An"}, {"accountNumber", "1"}, {"cardName", "Thẻ Visa"}, {"addressReceiveCard", "12 Liễu Giai"},
        {"addressBranch", "Chi nhánh Ba Đình, 54A"}},
       {"Họ và tên=An", "Số tài khoản=1", "---", "Hạn mức giao dịch=100.000.000 VND/Tháng", "Thẻ đăng ký=Thẻ Visa", "---",
        "Địa chỉ nhận thẻ=12 Liễu Giai", "Chi nhánh giao dịch=Chi nhánh Ba Đình, 54A"}},
  };
  for (const Case& c : cases) {
    EKycSuccessState* state = open(finish(c.data));
    ASSERT_TRUE(state);
    EXPECT_EQ(labels(*state), c.rows);
    driver.navigator().pop();
  }
}

TEST_F(SuccessTest, ThePaidFeeIsInTheBrandColourAndTheDeadlineInRed) {
  EKycSuccessState* state = open(finish({{"fee", "50000"}, {"timeOfHolding", "x"}}));
  ASSERT_TRUE(state);
  EXPECT_EQ(state->rows()[2].toMap().value(QStringLiteral("colour")).toString(), QStringLiteral("brand"));
  EXPECT_EQ(state->rows()[3].toMap().value(QStringLiteral("colour")).toString(), QStringLiteral("red"));
}

TEST_F(SuccessTest, PressingTheButtonTwiceSendsTheRecordTwiceAndTheSuccessEventGoesOnce) {
  const FinishResponseModel reply = finish({{"accountNumber", "0912345678"}, {"accountNumberTransactionId", "FT1"}});
  open(reply);
  driver.tap(QStringLiteral("success.login"));
  driver.tap(QStringLiteral("success.login"));
  ASSERT_TRUE(driver.waitFor([&] { return driver.host().callsOn(QStringLiteral("success")).size() == 2; }));
  for (const auto& call : driver.host().callsOn(QStringLiteral("success"))) {
    EXPECT_EQ(call.method, QStringLiteral("success"));
    EXPECT_EQ(call.argument.toMap(), (QVariantMap{{QStringLiteral("data"), reply.toJsonString()}}));
  }
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycSuccess")) << "the flow does not close itself";
  ASSERT_TRUE(driver.waitFor([&] { return eventNames().contains(QStringLiteral("REGISTER_eKYC_SUCCESS")); }));
  EXPECT_EQ(eventNames().count(QStringLiteral("REGISTER_eKYC_SUCCESS")), 1);
}

TEST_F(SuccessTest, AHostWithoutASuccessHandlerChangesNothingAndTheButtonWorksAgain) {
  driver.host().answer(QStringLiteral("success"), QStringLiteral("success"), HostReply::notImplemented());
  open(finish({{"accountNumber", "1"}}));
  driver.tap(QStringLiteral("success.login"));
  driver.tap(QStringLiteral("success.login"));
  ASSERT_TRUE(driver.waitFor([&] { return driver.host().callsOn(QStringLiteral("success")).size() == 2; }));
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycSuccess"));
  EXPECT_TRUE(toasts.empty());
}

// The end of the flow: the system back never returns to the final OTP. Android's back key
// does what the button does; the iOS gesture does nothing.
TEST_F(SuccessTest, TheSystemBackStaysOnTheSuccessScreen) {
  struct Case {
    OperatingSystem os;
    size_t successCalls;
  };
  for (const Case c : {Case{OperatingSystem::Android, 1}, Case{OperatingSystem::iOS, 0}}) {
    setOperatingSystemOverride(c.os);
    driver.navigator().pushNamed(QStringLiteral("FinalOtpStandIn"));  // a page beneath, as the OTP screen is
    const size_t before = driver.host().callsOn(QStringLiteral("success")).size();
    const int depth = driver.navigator().depth() + 1;
    open(finish({{"accountNumber", "1"}}));
    driver.navigator().handleBack();
    driver.pump(50);
    EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycSuccess")) << operatingSystemName(c.os).toStdString();
    EXPECT_EQ(driver.navigator().depth(), depth);
    EXPECT_EQ(driver.host().callsOn(QStringLiteral("success")).size() - before, c.successCalls)
        << operatingSystemName(c.os).toStdString();
    // A toast above it still closes with the back.
    ToastHelper::show(QStringLiteral("x"));
    driver.navigator().handleBack();
    EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycSuccess"));
    driver.navigator().setRoot(driver.navigator().makeRoute(QStringLiteral("EKycStepOne")));
  }
  setOperatingSystemOverride(std::nullopt);
}

TEST_F(SuccessTest, TheHelpLinkOpensTheTutorialOrShowsItsToast) {
  EKycSuccessState* state = open(finish({{"accountNumber", "1"}}));
  ASSERT_TRUE(state);
  state->openSupportLink();
  ASSERT_EQ(driver.urlOpener().opened().size(), 1);
  EXPECT_EQ(driver.urlOpener().opened().front().toString(), server.baseUrl() + QStringLiteral("tutorial"));
  driver.urlOpener().setCanOpen(false);
  state->openSupportLink();
  EXPECT_EQ(toasts, (std::vector<testing::ShownToast>{{QStringLiteral("Lỗi không tìm thấy Đường dẫn"), false}}));
}

}  // namespace
}  // namespace ekyc
