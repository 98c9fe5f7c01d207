#include "apis/network_transport.h"
#include "app/app_data.h"
#include "components/alert_dialog.h"
#include "flow_fixture.h"
#include "log_capture.h"
#include "step_one/ekyc_step_one_notifier.h"

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::ShownToast;

QByteArray registration(const char* code, const char* data, const char* status = "SUCCESS",
                        const char* message = "") {
  return QStringLiteral(R"({"status":"%1","code":"%2","message":"%3","path":"p","requestId":"r","data":%4})")
      .arg(QString::fromLatin1(status), QString::fromLatin1(code), QString::fromUtf8(message), QString::fromLatin1(data))
      .toUtf8();
}

class StepOneTest : public testing::FlowTest {
 protected:
  EKycStepOneNotifier& notifier() { return driver.module().notifiers().get<EKycStepOneNotifier>(); }

  void enter(const QString& phone, const QString& id) {
    driver.type(QStringLiteral("stepOne.phone.input"), phone);
    driver.type(QStringLiteral("stepOne.idNumber.input"), id);
  }
  void submit() { driver.tap(QStringLiteral("stepOne.submit")); }
  QString shownPhoneError() {
    auto* error = driver.find(QStringLiteral("stepOne.phone.error"));
    return error ? error->property("text").toString() : QString();
  }
  QString shownIdError() {
    auto* error = driver.find(QStringLiteral("stepOne.idNumber.error"));
    return error ? error->property("text").toString() : QString();
  }
  // Registers with a valid phone and ID against one scripted reply.
  void registerWith(const QByteArray& reply) {
    server.enqueueJson(200, reply);
    enter(QStringLiteral("0912345678"), QStringLiteral("123456789012"));
    submit();
    ASSERT_TRUE(waitForRequests(1));
    ASSERT_TRUE(driver.waitFor([&] { return !notifier().isLoading(); }));
    driver.pump(20);
  }
};

struct EntryCase {
  const char* phone;
  const char* id;
  bool registers;
  bool phoneError;
  bool idError;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.phone << " / " << c.id; }

class StepOneEntryTest : public StepOneTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(StepOneEntryTest, PhoneAndIdRulesDecideWhetherTheRegistrationStarts) {
  const EntryCase& c = GetParam();
  enter(QString::fromLatin1(c.phone), QString::fromLatin1(c.id));
  submit();
  driver.pump(50);
  EXPECT_EQ(!server.requests().empty(), c.registers);
  EXPECT_EQ(shownPhoneError() == QString::fromUtf8(EKycStepOneNotifier::kPhoneFormatError), c.phoneError);
  EXPECT_EQ(shownIdError() == QString::fromUtf8(EKycStepOneNotifier::kIdFormatError), c.idError);
  driver.waitFor([&] { return !notifier().isLoading(); });
}

INSTANTIATE_TEST_SUITE_P(Entries, StepOneEntryTest,
                         ::testing::Values(EntryCase{"0912345678", "123456789", true, false, false},
                                           EntryCase{"0912345678", "123456789012", true, false, false},
                                           EntryCase{"1912345678", "123456789", false, true, false},
                                           EntryCase{"0012345678", "123456789", false, true, false},
                                           EntryCase{"091234567", "123456789", false, true, false},
                                           EntryCase{"0912345678", "1234567890", false, false, true},
                                           EntryCase{"0912345678", "", false, false, true}),
                         [](const auto& info) {
                           return "phone_" + std::string(info.param.phone) + "_id_" + std::string(info.param.id);
                         });

TEST_F(StepOneTest, OnlyTheTenthDigitClearsThePhoneError) {
  driver.type(QStringLiteral("stepOne.phone.input"), QStringLiteral("091"));
  driver.tapOutside();  // leave the field
  ASSERT_TRUE(driver.waitFor([&] { return !shownPhoneError().isEmpty(); }));
  EXPECT_EQ(driver.property(QStringLiteral("stepOne.phone.remainder"), "text").toString(), QStringLiteral("Còn lại 7/10 số"));
  driver.type(QStringLiteral("stepOne.phone.input"), QStringLiteral("234567"));
  EXPECT_FALSE(shownPhoneError().isEmpty()) << "nine digits keep the error";
  driver.type(QStringLiteral("stepOne.phone.input"), QStringLiteral("8"));
  EXPECT_TRUE(driver.waitFor([&] { return shownPhoneError().isEmpty(); }));
  EXPECT_EQ(driver.property(QStringLiteral("stepOne.phone.input"), "text").toString(), QStringLiteral("0912345678"));
  EXPECT_EQ(driver.property(QStringLiteral("stepOne.phone.remainder"), "text").toString(), QStringLiteral("Còn lại 0/10 số"));
}

TEST_F(StepOneTest, TheIdErrorGoesWithTheNextKeystroke) {
  enter(QStringLiteral("0912345678"), QStringLiteral("1234"));
  submit();
  ASSERT_TRUE(driver.waitFor([&] { return !shownIdError().isEmpty(); }));
  driver.type(QStringLiteral("stepOne.idNumber.input"), QStringLiteral("5"));
  EXPECT_TRUE(shownIdError().isEmpty());
  EXPECT_EQ(notifier().idNumber(), QStringLiteral("12345"));
  EXPECT_TRUE(notifier().idNumberError().isEmpty()) << "the notifier forgets it too";
  // The twelfth digit rebuilds the screen, making the field anew from the notifier: the
  // error stays gone.
  driver.type(QStringLiteral("stepOne.idNumber.input"), QStringLiteral("6789012"));
  driver.pump(50);
  EXPECT_EQ(notifier().idNumber(), QStringLiteral("123456789012"));
  EXPECT_TRUE(shownIdError().isEmpty());
}

TEST_F(StepOneTest, OtpCodesOpenTheOtpScreenWithTheirCode) {
  for (const char* code : {"LEAD-01", "LEAD-09"}) {
    SCOPED_TRACE(code);
    driver.navigator().popUntilFirst();
    registerWith(registration(code, R"({"sessionToConfirmed":"S-1","phoneT24":"0987654321"})"));
    EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycOtp"));
    EXPECT_EQ(driver.navigator().topScreenState()->property("leadCode").toString(), QString::fromLatin1(code));
    EXPECT_EQ(notifier().sessionToConfirmed(), QStringLiteral("S-1"));
    EXPECT_EQ(notifier().stepOneResponseModel().data.phoneT24, QStringLiteral("0987654321"));
  }
  EXPECT_EQ(eventNames(), (QStringList{"REGISTER_eKYC_ACCOUNT_INPUT", "REGISTER_eKYC_ACCOUNT_INPUT"}));
  EXPECT_TRUE(storedToken().isEmpty());
}

TEST_F(StepOneTest, ATokenGoesStraightToStepTwoAndIsStored) {
  registerWith(registration("LEAD-03", R"({"jwt":"token-1","sessionToConfirmed":"S-2"})"));
  EXPECT_EQ(driver.navigator().routeNames(), (QStringList{"EKycStepOne", "EKycStepTwo"}));
  EXPECT_EQ(storedToken(), QStringLiteral("token-1"));
  EXPECT_EQ(notifier().sessionToConfirmed(), QStringLiteral("S-2"));
}

TEST_F(StepOneTest, NoTokenStaysWithoutAMessage) {
  registerWith(registration("LEAD-03", R"({"jwt":""})"));
  EXPECT_EQ(driver.navigator().routeNames(), QStringList{"EKycStepOne"});
  EXPECT_TRUE(toasts.empty());
  EXPECT_FALSE(notifier().hasStepOneResponseModel()) << "only a reply that leads on is kept";
  EXPECT_EQ(eventNames(), QStringList{"REGISTER_eKYC_ACCOUNT_INPUT"});
}

TEST_F(StepOneTest, ARejectionShowsTheBackendMessage) {
  registerWith(registration("LEAD-07", "{}", "FAIL", "Số CMND đã bị khóa"));
  const ShownToast rejected{QStringLiteral("Số CMND đã bị khóa"), true};
  EXPECT_EQ(toasts, (std::vector<ShownToast>{rejected, rejected})) << "once by the request layer, once here";
  EXPECT_TRUE(eventNames().isEmpty());
  EXPECT_FALSE(notifier().isLoading());
}

TEST_F(StepOneTest, TheTypedNumbersAreShownAgainAfterTheOtpScreen) {
  registerWith(registration("LEAD-01", R"({"sessionToConfirmed":"S-1"})"));
  ASSERT_EQ(driver.navigator().topName(), QStringLiteral("EKycOtp"));
  driver.tap(QStringLiteral("otp.back"));
  ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().depth() == 1; }));
  EXPECT_EQ(driver.property(QStringLiteral("stepOne.phone.input"), "text").toString(), QStringLiteral("0912345678"));
  EXPECT_EQ(driver.property(QStringLiteral("stepOne.idNumber.input"), "text").toString(), QStringLiteral("123456789012"));
}

TEST_F(StepOneTest, ABrokenReplyOnlyReleasesTheButton) {
  registerWith("<html>oops</html>");
  EXPECT_EQ(driver.navigator().routeNames(), QStringList{"EKycStepOne"});
  EXPECT_FALSE(notifier().isLoading());
}

TEST_F(StepOneTest, ARegistrationNeverAnsweredReleasesTheButtonAtTheTimeout) {
  setRequestTimeout(std::chrono::milliseconds(300));
  testing::ScriptedReply silent;
  silent.hold = true;
  server.enqueue(silent);
  testing::LogCapture log;
  enter(QStringLiteral("0912345678"), QStringLiteral("123456789012"));
  submit();
  ASSERT_TRUE(waitForRequests(1));
  EXPECT_TRUE(notifier().isLoading());
  EXPECT_TRUE(driver.property(QStringLiteral("stepOne.submit"), "isLoading").toBool());
  ASSERT_TRUE(driver.waitFor([&] { return !notifier().isLoading(); }, 5000));
  EXPECT_FALSE(driver.property(QStringLiteral("stepOne.submit"), "isLoading").toBool());
  EXPECT_TRUE(log.contains(QStringLiteral("nothing moved for 300 ms")));
  EXPECT_EQ(driver.navigator().routeNames(), QStringList{"EKycStepOne"});
  EXPECT_TRUE(toasts.empty()) << "a transport failure is only logged here";
}

TEST_F(StepOneTest, LeadTwoAsksAboutThePhoneAndCanReplaceIt) {
  registerWith(registration("LEAD-02", R"({"phoneDB":"0909000111"})"));
  ASSERT_EQ(driver.navigator().topName(), QStringLiteral("alert_dialog_lead_02"));
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("alertDialog.line0")));
  EXPECT_EQ(driver.property(QStringLiteral("alertDialog.title"), "text").toString(), QStringLiteral("Thông báo"));
  EXPECT_FALSE(driver.find(QStringLiteral("alertDialog.line1")));
  EXPECT_EQ(driver.navigator().topScreenState()->property("buttons").toStringList(),
            (QStringList{"Sử dụng SĐT mới", "Tiếp tục sử dụng SĐT cũ"}));
  EXPECT_EQ(driver.property(QStringLiteral("alertDialog.line0"), "text").toString(),
            QStringLiteral("Quý khách đã có bản ghi trước đó với số điện thoại 0909000111, quý khách có chắc muốn "
                           "thay đổi số điện thoại không?"));

  server.enqueueJson(200, registration("LEAD-01", R"({"sessionToConfirmed":"S-3"})"));
  driver.tap(QStringLiteral("alertDialog.button:Sử dụng SĐT mới"));
  ASSERT_TRUE(waitForRequests(2));
  EXPECT_EQ(server.requests()[1].target, QByteArray("/user-api/lead-auth/public/api/update-phone"));
  EXPECT_EQ(server.requests()[1].body, server.requests()[0].body) << "same phone, ID and partner code";
  EXPECT_TRUE(driver.waitFor([&] { return driver.navigator().topName() == QLatin1String("EKycOtp"); }));
  EXPECT_EQ(driver.navigator().routeNames(), (QStringList{"EKycStepOne", "EKycOtp"}));
}

TEST_F(StepOneTest, KeepingTheOldPhoneStaysOnStepOne) {
  registerWith(registration("LEAD-02", R"({"phoneDB":"0909000111"})"));
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("alertDialog.button:Tiếp tục sử dụng SĐT cũ")));
  driver.tap(QStringLiteral("alertDialog.button:Tiếp tục sử dụng SĐT cũ"));
  driver.pump(20);
  EXPECT_EQ(driver.navigator().routeNames(), QStringList{"EKycStepOne"});
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace ekyc
