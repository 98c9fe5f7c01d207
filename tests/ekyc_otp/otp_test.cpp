/*
 * Drives the OTP screen through a UI driver against a scripted server and checks code entry, the
 * countdown, resends, routing by the reply's code and the ways back. The fixture seeds the step
 * one notifier with phone data and a pending session, and the tests then open the screen in step
 * one or step four mode. A reply is queued before the tap that asks for it, and the test waits for
 * the request and its handling before it looks at routes, toasts and counters. The OTP notifier
 * belongs to the module and outlives a screen, so counters can carry over from one opening to the
 * next within a test.
 */
#include "apis/api_helper.h"
#include "app/app_config.h"
#include "app/app_data.h"
#include "app/platform/camera/app_lifecycle.h"
#include "ekyc_otp/ekyc_otp_notifier.h"
#include "ekyc_otp/ekyc_otp_screen.h"
#include "flow_fixture.h"
#include "log_capture.h"
#include "step_one/ekyc_step_one_notifier.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::ScriptedReply;
using testing::ShownToast;

// Builds a server envelope as text. The data argument goes in as raw JSON and the message goes
// between quotes without escaping, so callers pass valid JSON for the first and no quotes or
// backslashes in the second.
QByteArray reply(const char* status, const char* code, const char* data = "{}", const char* message = "") {
  // The four values go into one arg() call, which replaces all markers in a single pass. With
  // chained calls, a "%1" inside a message or data would itself be taken for a marker.
  return QStringLiteral(R"({"status":"%1","code":"%2","message":"%3","path":"p","requestId":"r","data":%4})")
      .arg(QString::fromLatin1(status), QString::fromLatin1(code), QString::fromUtf8(message), QString::fromUtf8(data))
      .toUtf8();
}

// Both limits end in this toast: the fourth rejected code and the fourth resend.
const ShownToast kLimitToast{QString::fromUtf8(EKycOTPNotifier::kLimitMessage), true};

class OtpTest : public testing::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    auto& stepOne = driver.module().notifiers().get<EKycStepOneNotifier>();
    stepOne.setPhoneNumber(QStringLiteral("0912345678"));
    stepOne.setIdNumber(QStringLiteral("123456789"));
    // A recognisable session: the confirm requests must carry "S-1", and the resend tests tell by
    // it whether the pending session was kept or replaced.
    stepOne.setSessionToConfirmed(QStringLiteral("S-1"));
    // phoneT24 differs on purpose from the number set above, so the explanation test can tell
    // which of the two the screen shows: it expects 0987654321, not 0912345678.
    stepOne.setStepOneResponseModel(
        StepOneResponseModel::fromJson(json_fields::Json::parse(reply("SUCCESS", "LEAD-01", R"({"phoneT24":"0987654321"})").toStdString())));
  }

  // Returns once the first box exists. A failed ASSERT leaves this helper but not the calling
  // test, which runs on; the same holds for confirmWith.
  void openOtp(const char* mode = EKycOtpState::kStepOneMode, const char* leadCode = "LEAD-01") {
    driver.navigator().pushNamed(QStringLiteral("EKycOtp"), {{QStringLiteral("otpType"), QString::fromLatin1(mode)},
                                                              {QStringLiteral("leadCode"), QString::fromLatin1(leadCode)}});
    ASSERT_TRUE(driver.waitForItem(QStringLiteral("otp.box0")));
  }
  EKycOTPNotifier& otp() { return driver.module().notifiers().get<EKycOTPNotifier>(); }
  // Searches the stack from the top down, because a toast or a dialog can lie above the OTP
  // screen. Null means that no OTP screen is open, which the tests use as their check that it
  // closed.
  EKycOtpState* screen() {
    for (int position = driver.navigator().depth() - 1; position >= 0; --position) {
      if (auto* state = qobject_cast<EKycOtpState*>(driver.navigator().screenStateAt(position))) return state;
    }
    return nullptr;
  }
  QString fontFamily(const QString& objectName) {
    return driver.property(objectName, "font").value<QFont>().family();
  }
  bool confirmEnabled() { return driver.property(QStringLiteral("otp.confirm"), "isEnable").toBool(); }
  // Hands the digits to the notifier one call at a time, without going through the boxes or their
  // focus. The digits join whatever code the notifier still holds.
  void typeCode(const QString& code) {
    for (const QChar digit : code) otp().setOtp(QString(digit));
  }
  // Sends the code and waits for the server's answer to have been handled.
  void confirmWith(const QByteArray& answer) {
    server.enqueueJson(200, answer);
    // Taken before the tap, since waitForRequests expects a total and not an increase: with 2
    // requests so far it waits for 3.
    const size_t before = server.requests().size();
    // A toast is a route of its own on the navigator, so it is removed before the button beneath
    // it is tapped.
    dismissToasts();
    driver.tap(QStringLiteral("otp.confirm"));
    ASSERT_TRUE(waitForRequests(before + 1));
    // The request's arrival does not mean that its answer was handled; the end of loading does. A
    // failed call in step one mode stays loading, so such a test has to wait for something else.
    ASSERT_TRUE(driver.waitFor([&] { return !otp().isLoading(); }));
    driver.pump(20);
  }
  // Calls the tick directly instead of waiting three minutes. The screen must be open. If the real
  // timer has already ticked twice, the count reaches zero after 178 calls and the last two arrive
  // at zero.
  void runOutTheCountdown() {
    for (int second = 0; second < EKycOtpState::kCountdownSeconds; ++second) screen()->secondElapsed();
  }
};

TEST_F(OtpTest, SixBoxesMakeTheCodeAndEnableContinue) {
  openOtp();
  EXPECT_FALSE(confirmEnabled());
  // All six digits are typed at the first box, so the test passes only if they spread over the
  // boxes: box 0 ends with 1 and box 5 with 6.
  driver.type(QStringLiteral("otp.box0"), QStringLiteral("123456"));
  EXPECT_EQ(otp().otp(), QStringLiteral("123456"));
  EXPECT_TRUE(confirmEnabled());
  for (int box = 0; box < 6; ++box) {
    EXPECT_EQ(driver.property(QStringLiteral("otp.box%1").arg(box), "text").toString(), QString::number(box + 1));
  }
  driver.pressKey(Qt::Key_Backspace);  // the focus is on the last box
  EXPECT_EQ(otp().otp(), QStringLiteral("12345"));
  EXPECT_FALSE(confirmEnabled());
  EXPECT_EQ(otp().otp1(), QStringLiteral("1"));
}

// The countdown runs on the screen's own one-second periodic timer.
TEST_F(OtpTest, TheCountdownTicksEverySecond) {
  openOtp();
  const QList<QTimer*> timers = screen()->findChildren<QTimer*>();
  // The timer is found by type, so a second QTimer under the screen would fail this test and could
  // make the next one pick the wrong timer.
  ASSERT_EQ(timers.size(), 1);
  EXPECT_TRUE(timers[0]->isActive());
  EXPECT_FALSE(timers[0]->isSingleShot());
  EXPECT_EQ(timers[0]->interval(), 1000);
  // The wait is for exactly 179, so the polling has to see the count during the second in which it
  // holds.
  EXPECT_TRUE(driver.waitFor([&] { return screen()->countdown() == 179; }, 3000)) << "the timer drives the countdown";
}

// The applicant reads the SMS in another app: the countdown goes by the time away, whether the
// phone kept the app's timer running (the desktop) or suspended it.
TEST_F(OtpTest, TheCountdownGoesOnWhileTheAppIsAway) {
  openOtp();
  QTimer* timer = screen()->findChildren<QTimer*>().value(0);
  ASSERT_TRUE(timer);
  // Both rounds use the same screen, so the count is read anew at the start of each.
  for (const bool suspended : {true, false}) {
    SCOPED_TRACE(suspended ? "a suspended app" : "an app whose timer runs on");
    const int before = screen()->countdown();
    QElapsedTimer away;
    away.start();
    AppLifecycle::instance().simulate(Qt::ApplicationSuspended);
    // Stopping the timer stands in for a phone that suspends the app. In the other round the timer
    // goes on counting, and the return must not subtract the same seconds again.
    if (suspended) timer->stop();
    driver.waitFor([&] { return away.elapsed() >= 2200; }, 10000);
    // Whole seconds, rounded down: 2200 ms gives 2.
    const int awaySeconds = static_cast<int>(away.elapsed() / 1000);
    AppLifecycle::instance().simulate(Qt::ApplicationActive);
    EXPECT_LE(screen()->countdown(), before - 2);
    // The extra second allows for a tick in the unfinished part of a second. From 180 and 2
    // seconds away, the count may be 177 or 178.
    EXPECT_GE(screen()->countdown(), before - awaySeconds - 1);
    // In the suspended round this proves that the return started the timer again.
    EXPECT_TRUE(timer->isActive());
  }
}

TEST_F(OtpTest, BoxesAndResendUseTheMediumFamily) {
  openOtp();
  for (const char* item : {"otp.box0", "otp.box5", "otp.resend", "otp.explanation"}) {
    EXPECT_EQ(fontFamily(QString::fromLatin1(item)), QStringLiteral("svn_gilroy_medium")) << item;
  }
}

TEST_F(OtpTest, ExplanationForEachLeadCode) {
  openOtp(EKycOtpState::kStepOneMode, "LEAD-01");
  EXPECT_EQ(driver.property(QStringLiteral("otp.explanation"), "text").toString(),
            QStringLiteral("Mã OTP đã được gửi về số điện thoại 0987654321 Vui lòng nhập để tiếp tục"));
  driver.navigator().pop();
  openOtp(EKycOtpState::kStepOneMode, "LEAD-09");
  const QString text = driver.property(QStringLiteral("otp.explanation"), "text").toString();
  EXPECT_TRUE(text.startsWith(QStringLiteral("Quý khách đã có thông tin đăng ký ở Zabrel với số điện thoại &nbsp;<b>0987654321</b> vui lòng")));
  EXPECT_EQ(text.count(QStringLiteral("<b>0987654321</b>")), 2);
}

TEST_F(OtpTest, ATokenRoutesByTheStepCodeAndReplacesTheOtpScreen) {
  openOtp();
  typeCode(QStringLiteral("123456"));
  // The step "3-3" leads to step 4.1. The next test sends "3-4", which has no screen to go to and
  // leaves the applicant here.
  confirmWith(reply("SUCCESS", "LEAD-01", R"({"jwt":"tok-9","lastStep":"3-3","type":""})"));
  // The OTP route is replaced, not covered, so going back from step 4.1 leads to step one.
  EXPECT_EQ(driver.navigator().routeNames(), (QStringList{"EKycStepOne", "EKycStepFourPointOne"}));
  EXPECT_EQ(storedToken(), QStringLiteral("tok-9"));
  EXPECT_EQ(eventNames(), QStringList{"REGISTER_eKYC_OTP"});
  // The confirmation is the first request; step 4.1 then loads its data.
  const auto& sent = server.requests().front();
  EXPECT_TRUE(sent.target.endsWith("/user-api/lead-auth/public/api/confirmOTP")) << sent.target.toStdString();
  // The body is compared as text, so the order of the two fields and the lack of spaces count too.
  EXPECT_TRUE(sent.body.contains(R"("sessionToConfirmed":"S-1","otp":"123456")")) << sent.body.toStdString();
}

TEST_F(OtpTest, ATokenlessSuccessOrAnUnknownCodeStaysOnTheOtpScreen) {
  openOtp();
  typeCode(QStringLiteral("123456"));
  // The status is a success but there is no jwt, so the screen reports the missing token instead
  // of routing.
  confirmWith(reply("SUCCESS", "LEAD-01", R"({"lastStep":"2"})"));
  EXPECT_EQ(toasts, (std::vector<ShownToast>{{QString::fromUtf8(EKycOTPNotifier::kNoTokenMessage), true}}));
  typeCode(QStringLiteral("123456"));
  confirmWith(reply("SUCCESS", "LEAD-01", R"({"jwt":"t","lastStep":"3-4"})"));
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycOtp"));
  EXPECT_FALSE(otp().isLoading());
}

TEST_F(OtpTest, RejectedCodesCountAndTheFourthClosesTheScreen) {
  openOtp();
  for (int attempt = 1; attempt <= 3; ++attempt) {
    typeCode(QStringLiteral("111111"));
    confirmWith(reply("FAIL", "OTP-01", "{}", "Mã OTP không đúng"));
    // The count belongs to the notifier and goes 1, 2, 3 over these rounds.
    EXPECT_EQ(otp().wrongOtpCount(), attempt);
    // The toast closes itself after a while, which a slow machine may already have passed.
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), (ShownToast{QStringLiteral("Mã OTP không đúng"), true})) << "the request layer's message";
    ASSERT_TRUE(screen());
  }
  // After a rejection the code is gone but the button stays enabled.
  EXPECT_TRUE(otp().otp().isEmpty());
  EXPECT_TRUE(confirmEnabled());
  // Empties the record of toasts, so that the comparison below sees only the one this tap causes.
  toasts.clear();
  dismissToasts();
  driver.tap(QStringLiteral("otp.confirm"));
  EXPECT_EQ(toasts, (std::vector<ShownToast>{{QString::fromUtf8(EKycOTPNotifier::kLengthMessage), true}}));

  typeCode(QStringLiteral("111111"));
  confirmWith(reply("FAIL", "OTP-01", "{}", "Mã OTP không đúng"));
  // Reaching the limit resets this counter, whereas the resend counter keeps its value at its own
  // limit.
  EXPECT_EQ(otp().wrongOtpCount(), 0);
  EXPECT_EQ(toasts.back(), kLimitToast);
  EXPECT_FALSE(screen()) << "the OTP screen closed";
  EXPECT_EQ(driver.navigator().nameAt(0), QStringLiteral("EKycStepOne"));
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("toast")) << "the limit message stays";
}

TEST_F(OtpTest, ResendIsInertDuringTheCountdownAndLimitedToThree) {
  openOtp();
  // The count is still running, so the tap must send no request.
  driver.tap(QStringLiteral("otp.resend"));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(driver.property(QStringLiteral("otp.resend"), "color").value<QColor>(), QColor(0x6D, 0x76, 0x7E));
  // The one-second timer may already have ticked on a busy machine: the text shows the count as it stands.
  EXPECT_GE(screen()->countdown(), 175);
  EXPECT_TRUE(driver.property(QStringLiteral("otp.countdown"), "text").toString().contains(QStringLiteral("> %1 <").arg(screen()->countdown())));

  for (int resend = 1; resend <= 3; ++resend) {
    runOutTheCountdown();
    EXPECT_TRUE(screen()->canResend());
    EXPECT_EQ(driver.property(QStringLiteral("otp.resend"), "color").value<QColor>().rgba(), AppConfig::kFallbackGreen);
    // The reply offers a new session so that the check after the loop means something: in step one
    // mode "S-NEW" must be ignored.
    server.enqueueJson(200, reply("SUCCESS", "LEAD-01", R"({"sessionToConfirmed":"S-NEW"})"));
    driver.tap(QStringLiteral("otp.resend"));
    // These are the test's first requests, so the resend number is also the expected total.
    ASSERT_TRUE(waitForRequests(static_cast<size_t>(resend)));
    EXPECT_EQ(screen()->countdown(), 180);
    EXPECT_FALSE(screen()->canResend());
    EXPECT_EQ(server.requests().back().target, QByteArray("/user-api/lead-auth/public/api/register"));
  }
  // Lets the last reply be handled first. Otherwise the session could still be "S-1" merely
  // because the answer had not been read yet.
  driver.pump(20);
  EXPECT_EQ(driver.module().notifiers().get<EKycStepOneNotifier>().sessionToConfirmed(), QStringLiteral("S-1"))
      << "a step 1 resend keeps the pending session";

  runOutTheCountdown();
  driver.tap(QStringLiteral("otp.resend"));
  // The fourth resend is refused before a request goes out, so the total stays at 3.
  EXPECT_EQ(server.requests().size(), 3u);
  EXPECT_EQ(toasts.back(), kLimitToast);
  EXPECT_FALSE(screen());
  EXPECT_EQ(otp().resendOtpCount(), 4) << "not reset by the limit";

  // A later OTP screen refuses every resend until "Quay lại" resets the counters.
  openOtp();
  runOutTheCountdown();
  driver.tap(QStringLiteral("otp.resend"));
  EXPECT_FALSE(screen());
  openOtp();
  driver.tap(QStringLiteral("otp.back"));
  EXPECT_EQ(otp().resendOtpCount(), 0);
  EXPECT_FALSE(screen());
}

TEST_F(OtpTest, ExistingCustomerAndMessageDialogs) {
  openOtp();
  typeCode(QStringLiteral("123456"));
  confirmWith(reply("SUCCESS", "LEAD-04"));
  // Waits for the second line because the text is checked up to there.
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("alertDialog.line1")));
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("dialog_lead_04"));
  EXPECT_EQ(driver.property(QStringLiteral("alertDialog.title"), "text").toString(), QStringLiteral("Thông báo"));
  EXPECT_EQ(driver.property(QStringLiteral("alertDialog.line0"), "text").toString(),
            QStringLiteral("Quý khách đã sở hữu tài khoản Zabrel Ixo, vui lòng đăng nhập Zabrel Ixo để thực hiện mở "
                           "tài khoản mới."));
  EXPECT_EQ(driver.property(QStringLiteral("alertDialog.line1"), "text").toString(),
            QStringLiteral("Trường hợp quên thông tin, Quý khách vui lòng liên hệ hotline " EKYC_SUPPORT_HOTLINE
                           " hoặc ra chi nhánh gần nhất để được hỗ trợ."));
  EXPECT_FALSE(driver.find(QStringLiteral("alertDialog.line2")));
  EXPECT_EQ(driver.navigator().topScreenState()->property("buttons").toStringList(), QStringList{"Đồng ý"});
  EXPECT_EQ(fontFamily(QStringLiteral("alertDialog.button:Đồng ý")), QStringLiteral("svn_gilroy_medium"));
  // A reply that opens a dialog does not count as a wrong code.
  EXPECT_EQ(otp().wrongOtpCount(), 0);
  driver.tap(QStringLiteral("alertDialog.button:Đồng ý"));
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycOtp"));

  typeCode(QStringLiteral("123456"));
  // For this code the dialog shows the server's own message, while the text for LEAD-04 is fixed
  // in the app.
  confirmWith(reply("SUCCESS", "LEAD-05", "{}", "Vui lòng tải ứng dụng"));
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("alertDialog.line0")));
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("dialog_lead_05"));
  EXPECT_EQ(driver.property(QStringLiteral("alertDialog.title"), "text").toString(), QStringLiteral("Thông báo"));
  EXPECT_EQ(driver.property(QStringLiteral("alertDialog.line0"), "text").toString(), QStringLiteral("Vui lòng tải ứng dụng"));
  EXPECT_FALSE(driver.find(QStringLiteral("alertDialog.line1")));
  driver.tap(QStringLiteral("alertDialog.button:Đồng ý"));
  EXPECT_EQ(driver.urlOpener().opened(), QList<QUrl>{QUrl(QStringLiteral(EKYC_APP_DOWNLOAD_URL))});

  // With no app able to open the address, openUrl() must answer with a toast.
  driver.urlOpener().setCanOpen(false);
  otp().openUrl();
  EXPECT_EQ(toasts.back(), (ShownToast{QStringLiteral("Lỗi không tìm thấy Zabrel IXO"), false}));
}

// The back gesture leaves as "Quay lại" does, so the next OTP screen starts clean.
TEST_F(OtpTest, AFailedCallKeepsTheButtonBusyUntilTheApplicantGoesBack) {
  struct Leave {
    const char* how;
    std::function<void()> leave;
  };
  const Leave ways[] = {
      {"Quay lại", [&] { driver.tap(QStringLiteral("otp.back")); }},
      {"the back gesture", [&] { driver.navigator().handleBack(); }},
  };
  for (const Leave& way : ways) {
    SCOPED_TRACE(way.how);
    openOtp();
    typeCode(QStringLiteral("111111"));
    // Leaves one rejection on the counter first, so that the reset after going back can be seen.
    confirmWith(reply("FAIL", "OTP-01", "{}", "Mã OTP không đúng"));
    ASSERT_EQ(otp().wrongOtpCount(), 1);
    typeCode(QStringLiteral("123456"));
    server.enqueueJson(500, reply("FAIL", "", "{}", "Internal Server Error"));
    const size_t before = server.requests().size();
    dismissToasts();
    driver.tap(QStringLiteral("otp.confirm"));
    ASSERT_TRUE(waitForRequests(before + 1));
    // The button stays busy after this failure, so confirmWith would wait in vain for loading to
    // end. The toast shows instead that the failure was handled.
    ASSERT_TRUE(driver.waitFor([&] { return !toasts.empty() && toasts.back().message == QString::fromUtf8(ApiHelper::kGenericError); }));
    driver.pump(50);
    EXPECT_TRUE(otp().isLoading());
    dismissToasts();
    way.leave();
    EXPECT_EQ(driver.navigator().routeNames(), QStringList{"EKycStepOne"});
    EXPECT_FALSE(otp().isLoading());
    EXPECT_EQ(otp().wrongOtpCount(), 0);
    EXPECT_TRUE(otp().otp().isEmpty());

    // A new code goes in whole.
    openOtp();
    EXPECT_TRUE(driver.property(QStringLiteral("otp.box0"), "text").toString().isEmpty());
    typeCode(QStringLiteral("654321"));
    // Digits left over from the failed code would show up here as a different value.
    EXPECT_EQ(otp().otp(), QStringLiteral("654321"));
    driver.tap(QStringLiteral("otp.back"));
  }
}

// "Quay lại" while the confirmation runs: whatever comes back later is only logged.
TEST_F(OtpTest, AReplyAfterTheScreenHasGoneChangesNothing) {
  struct LateCase {
    const char* mode;
    QByteArray answer;
  };
  const LateCase cases[] = {
      {EKycOtpState::kStepOneMode, reply("SUCCESS", "LEAD-01", R"({"jwt":"late","lastStep":"3-3","type":""})")},
      {EKycOtpState::kStepOneMode, reply("FAIL", "OTP-01", "{}", "Mã OTP không đúng")},
  };
  // Runs on across the cases because the server keeps its list of requests: the first case waits
  // for 1, the second for 2.
  size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.answer.toStdString());
    openOtp(c.mode);
    typeCode(QStringLiteral("123456"));
    ScriptedReply held{200, c.answer};
    // The server receives the request but keeps the answer until releaseHeld(), which leaves time
    // to go back in between.
    held.hold = true;
    server.enqueue(held);
    dismissToasts();
    driver.tap(QStringLiteral("otp.confirm"));
    ASSERT_TRUE(waitForRequests(++sent));
    driver.tap(QStringLiteral("otp.back"));
    ASSERT_EQ(driver.navigator().routeNames(), QStringList{"EKycStepOne"});

    // Starts after the screen was left, so the line waited for below can only come from this
    // case's late answer.
    testing::LogCapture log;
    server.releaseHeld();
    ASSERT_TRUE(driver.waitFor([&] { return log.contains(QStringLiteral("OTP: the screen has gone")); }));
    // The checks below are that nothing happened, so late effects first get time to show.
    driver.pump(50);
    dismissToasts();
    EXPECT_EQ(driver.navigator().routeNames(), QStringList{"EKycStepOne"});
    EXPECT_EQ(otp().wrongOtpCount(), 0);
    EXPECT_FALSE(otp().isLoading());
    // The first case carries a valid token, which must not be stored once the applicant has left.
    EXPECT_TRUE(storedToken().isEmpty());
    EXPECT_TRUE(eventNames().isEmpty());
  }
}

// At the end of step 4 the confirmation under way may open the account: neither way back leaves
// before its answer, which then opens the success screen or counts the wrong code.
TEST_F(OtpTest, AtTheEndOfStepFourTheWayBackWaitsForTheConfirmationUnderWay) {
  struct Case {
    const char* how;
    std::function<void()> goBack;
    QByteArray answer;
    const char* topAfter;
  };
  // The last case must leave the OTP screen open, because the check after the loop goes back from
  // it.
  const Case cases[] = {
      {"Quay lại, opened", [&] { driver.tap(QStringLiteral("otp.back")); },
       reply("SUCCESS", "", R"({"accountNumber":"0912345678"})"), "EKycSuccess"},
      {"the back gesture, opened", [&] { driver.navigator().handleBack(); },
       reply("SUCCESS", "", R"({"accountNumber":"0912345678"})"), "EKycSuccess"},
      {"Quay lại, wrong code", [&] { driver.tap(QStringLiteral("otp.back")); }, reply("FAIL", "OTP-01", "{}", "Sai mã"),
       "EKycOtp"},
  };
  // Counts confirmations alone, since the success screen of an earlier case sends requests of its
  // own and would upset a plain total.
  auto confirmations = [&] {
    return std::count_if(server.requests().begin(), server.requests().end(),
                         [](const auto& request) { return request.target.endsWith("/confirmOTP"); });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // The case before ended on another screen, so the stack and the notifier are both put back by
    // hand.
    driver.navigator().popUntilFirst();
    otp().clearData();
    openOtp(EKycOtpState::kStepFourMode);
    typeCode(QStringLiteral("123456"));
    ScriptedReply held{200, c.answer};
    held.hold = true;
    server.enqueue(held);
    dismissToasts();
    const auto before = confirmations();
    driver.tap(QStringLiteral("otp.confirm"));
    ASSERT_TRUE(driver.waitFor([&] { return confirmations() == before + 1; }));
    c.goBack();
    driver.pump(50);
    // The way back was asked for while the answer is held, so the screen must still be there.
    EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycOtp"));

    server.releaseHeld();
    ASSERT_TRUE(driver.waitFor([&] { return !otp().isLoading(); }));
    driver.pump(50);
    dismissToasts();
    EXPECT_EQ(driver.navigator().topName(), QString::fromLatin1(c.topAfter));
  }
  // Once the answer is in, "Quay lại" leaves again.
  driver.tap(QStringLiteral("otp.back"));
  EXPECT_NE(driver.navigator().topName(), QStringLiteral("EKycOtp"));
}

TEST_F(OtpTest, StepFourModeConfirmsTheApplicationAndOpensSuccess) {
  openOtp(EKycOtpState::kStepFourMode);
  typeCode(QStringLiteral("654321"));
  testing::LogCapture log;
  confirmWith(reply("FAIL", "OTP-01", "{}", "Sai mã"));
  EXPECT_TRUE(log.contains(QStringLiteral("Step four confirm OTP")));
  EXPECT_EQ(otp().wrongOtpCount(), 1);
  EXPECT_EQ(otp().otp(), QStringLiteral("654321")) << "not cleared in this mode";
  // This mode confirms through the private path, while step one mode uses the public one.
  EXPECT_TRUE(server.requests().back().target.endsWith("/user-api/lead-auth/private/api/confirmOTP"));

  // No digits are typed again: the code kept after the rejection is what this second confirmation
  // sends.
  confirmWith(reply("SUCCESS", "", R"({"accountNumber":"0912345678"})"));
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycSuccess"));
  // The success screen then reports its own event.
  EXPECT_EQ(eventNames().value(0), QStringLiteral("REGISTER_eKYC_CONFIRM_OTP"));
}

// At the end of step 4 a lost answer may hide an account already opened: "Tiếp tục" is free
// again and sends the same code in the same session (the backend answers such a repeat with the
// result it gave). Where the request layer said nothing, the screen says the call failed.
TEST_F(OtpTest, StepFourModeFreesTheButtonAfterAFailedCallToSendTheSameCodeAgain) {
  const QString generic = QString::fromUtf8(ApiHelper::kGenericError);
  struct Case {
    const char* what;
    std::vector<ScriptedReply> failure;
    std::vector<ShownToast> shown;
  };
  const std::vector<Case> cases = {
      {"no reply", {{200, {}, {}, true}}, {{generic, true}}},
      // The request layer's own toast, no second one.
      {"a 500", {{500, "Internal Server Error", "text/plain"}}, {{generic, true}}},
      {"a reply that is not JSON", {{200, "<html>proxy</html>", "text/html"}}, {{generic, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openOtp(EKycOtpState::kStepFourMode);
    typeCode(QStringLiteral("654321"));
    for (const ScriptedReply& failure : c.failure) server.enqueue(failure);
    const size_t before = server.requests().size();
    dismissToasts();
    toasts.clear();
    driver.tap(QStringLiteral("otp.confirm"));
    ASSERT_TRUE(waitForRequests(before + 1));
    ASSERT_TRUE(driver.waitFor([&] { return !otp().isLoading(); })) << "the button stays busy";
    driver.pump(20);
    // Compares the whole list, so a second toast for the same failure would fail as well.
    EXPECT_EQ(toasts, c.shown);
    EXPECT_TRUE(confirmEnabled());
    EXPECT_EQ(otp().otp(), QStringLiteral("654321"));

    confirmWith(reply("SUCCESS", "FIN-00", R"({"accountNumber":"0912345678"})"));
    EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycSuccess"));
    // At least two, because the success screen may already have sent something. The loop looks at
    // the failed call and its repeat, at positions before and before + 1.
    ASSERT_GE(server.requests().size(), before + 2);
    for (size_t sent = before; sent < before + 2; ++sent) {
      const auto& request = server.requests()[sent];
      EXPECT_TRUE(request.target.endsWith("/private/api/confirmOTP")) << request.target.toStdString();
      EXPECT_TRUE(request.body.contains(R"("sessionToConfirmed":"S-1","otp":"654321")")) << request.body.toStdString();
    }
    while (driver.navigator().depth() > 1) driver.navigator().pop();
    // Clears the kept code, so that the next case does not add its digits to it.
    otp().clearData();
  }
}

TEST_F(OtpTest, StepFourResendReplacesThePendingSession) {
  openOtp(EKycOtpState::kStepFourMode);
  runOutTheCountdown();
  server.enqueueJson(200, reply("SUCCESS", "", R"({"sessionToConfirmed":"S-4"})"));
  driver.tap(QStringLiteral("otp.resend"));
  ASSERT_TRUE(waitForRequests(1));
  auto& stepOne = driver.module().notifiers().get<EKycStepOneNotifier>();
  // The request has arrived but its reply may not be handled yet, so the new session is waited
  // for. In step one mode the same kind of reply leaves "S-1" in place.
  ASSERT_TRUE(driver.waitFor([&] { return stepOne.sessionToConfirmed() == QLatin1String("S-4"); }));
  EXPECT_EQ(eventNames(), QStringList{"REGISTER_eKYC_CONFIRM_OTP_RESEND"});
}

}  // namespace
}  // namespace ekyc
