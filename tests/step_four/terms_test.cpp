#include "services_fixture.h"
#include "app/app_data.h"
#include "step_four/ekyc_contract_screen.h"
#include "walk_step_four_two.h"

#include <functional>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::envelopeWith;
using testing::Json;

const QByteArray kOtpSent = R"({"status":"SUCCESS","code":"OTP-05","message":"","path":"p","requestId":"r",
  "data":{"phoneInput":"0912345678","phoneT24":"0912345678","sessionToConfirmed":"final-session","lastStep":"4-2","type":"NORMAL","jwt":""}})";

class TermsTest : public testing::ServicesTest {
 protected:
  // Step 4.2 filled without a card, then submitted: the confirmation opens above it.
  void openConfirmation() {
    open();
    tap(QStringLiteral("stepFourTwo.primeCard.1"));
    server.enqueueJson(200, envelopeWith(Json::object()));
    tap(QStringLiteral("stepFourTwo.submit"));
    ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().topName() == QLatin1String("EKycStepFourConfirm"); }));
    driver.pump(50);
  }
  bool tapLink(const QString& paragraph, const QString& key) { return flow::tapLink(driver, paragraph, key); }
};

TEST_F(TermsTest, ConfirmWithoutOpeningAnythingAsksForTheFinalOtpAndOpensTheOtpScreen) {
  openConfirmation();
  server.enqueueJson(200, kOtpSent);
  driver.tap(QStringLiteral("stepFourConfirm.confirm"));
  ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().topName() == QLatin1String("EKycOtp"); }));
  EXPECT_TRUE(server.last().target.endsWith("registerOTP"));
  EXPECT_TRUE(eventNames().contains(QStringLiteral("REGISTER_eKYC_TNC_SUCCESS")));
  EXPECT_TRUE(driver.urlOpener().opened().isEmpty());
}

TEST_F(TermsTest, CancelGoesBackToStepFourPointTwoWithEveryEntryKept) {
  open();
  tap(QStringLiteral("stepFourTwo.primeCard.1"));
  const QString email = QStringLiteral("stepFourTwo.email.input");
  testing::scrollIntoView(driver, email);
  driver.type(email, QStringLiteral(".vn"));
  driver.tapOutside();
  const FourPointTwoRequestModel before = request();
  server.enqueueJson(200, envelopeWith(Json::object()));
  tap(QStringLiteral("stepFourTwo.submit"));
  ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().topName() == QLatin1String("EKycStepFourConfirm"); }));
  driver.tap(QStringLiteral("stepFourConfirm.cancel"));
  ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().topName() == QLatin1String("EKycStepFourPointTwo"); }));
  EXPECT_TRUE(eventNames().contains(QStringLiteral("REGISTER_eKYC_TNC_BACK")));
  EXPECT_EQ(request().toJson(), before.toJson());
  EXPECT_EQ(text(email), QStringLiteral("an.nguyen@example.vn.vn"));
  EXPECT_EQ(notifier().openPrimeCard(), 1);
}

// Each step 4 call may outlive its screen: the applicant goes back while it runs. Its late
// success then opens nothing over the screen the applicant went back to.
TEST_F(TermsTest, ALateSuccessForAScreenLeftByItsBackOpensNothing) {
  openConfirmation();
  auto holdNext = [&](const QByteArray& body) {
    testing::ScriptedReply held{200, body};
    held.hold = true;
    server.enqueue(held);
  };
  // `replacement` scripts what the screen put in place of the one left asks for.
  auto goBackWhileItRuns = [&](const QString& action, const QString& back, const std::function<void()>& replacement = {}) {
    const size_t before = server.requests().size();
    ASSERT_TRUE(tap(action));
    ASSERT_TRUE(waitForRequests(before + 1));
    if (replacement) replacement();
    ASSERT_TRUE(driver.tap(back));
  };
  auto answerLate = [&](const QStringList& stack) {
    server.releaseHeld();
    ASSERT_TRUE(driver.waitFor([&] { return !notifier().isLoading() && !notifier().isRegisteringOtp(); }));
    driver.pump(100);
    dismissToasts();
    EXPECT_EQ(driver.navigator().routeNames().join(u',').toStdString(), stack.join(u',').toStdString());
  };

  // The final OTP request, and "Hủy".
  holdNext(kOtpSent);
  goBackWhileItRuns(QStringLiteral("stepFourConfirm.confirm"), QStringLiteral("stepFourConfirm.cancel"));
  answerLate({"EKycStepOne", "EKycStepFourPointTwo"});

  // The step 4.2 submit, and its back icon (a new step 4.1 loads in its place).
  holdNext(envelopeWith(Json::object()));
  goBackWhileItRuns(QStringLiteral("stepFourTwo.submit"), QStringLiteral("stepFourTwo.back"),
                    [&] { testing::enqueueLoad41(server, {{"gender", "0"}}); });
  answerLate({"EKycStepOne", "EKycStepFourPointOne"});

  // The step 4.1 submit, and its back icon (a new video screen in its place).
  ASSERT_TRUE(driver.waitFor([&] { return notifier().isLoadedFourPointOne() && !driver.find(QStringLiteral("stepFourOne.loader")); }));
  holdNext(envelopeWith(Json::object()));
  goBackWhileItRuns(QStringLiteral("stepFourOne.submit"), QStringLiteral("stepIndicator.back"));
  answerLate({"EKycStepOne", "EKycStepThreeLiveness"});
}

TEST_F(TermsTest, EachDocumentLinkShowsTheToastWhenNothingCanOpenIt) {
  openConfirmation();
  driver.urlOpener().setCanOpen(false);
  for (const char* key : {"account", "debitCard", "eBanking"}) {
    toasts.clear();
    ASSERT_TRUE(tapLink(QStringLiteral("stepFourConfirm.documents"), QString::fromLatin1(key))) << key;
    EXPECT_EQ(toasts, (std::vector<testing::ShownToast>{{QStringLiteral("Lỗi không tìm thấy Zabrel IXO"), false}})) << key;
    dismissToasts();
    EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycStepFourConfirm"));
  }
  driver.urlOpener().setCanOpen(true);
  ASSERT_TRUE(tapLink(QStringLiteral("stepFourConfirm.documents"), QStringLiteral("debitCard")));
  ASSERT_EQ(driver.urlOpener().opened().size(), 1);
  EXPECT_TRUE(driver.urlOpener().opened().front().toString().endsWith(QStringLiteral(".pdf")));
}

TEST_F(TermsTest, AContractThatCannotBeShownSaysWhyAndOffersARetry) {
  // No token stored: the box says so, and nothing can be retried.
  AppData::instance().setValue(QString::fromLatin1(AppData::kJwtKey), QString());
  driver.navigator().pushNamed(QStringLiteral("EKycContract"));
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("contract.problem")));
  EXPECT_EQ(text(QStringLiteral("contract.problem")), QString::fromUtf8(EKycContractState::kNoToken));
  EXPECT_FALSE(shown(QStringLiteral("contract.retry")));
  EXPECT_FALSE(driver.find(QStringLiteral("contract.webView")));
  driver.navigator().pop();

  // A page that failed to load: the view gives way to the message and "Thử lại".
  AppData::instance().setValue(QString::fromLatin1(AppData::kJwtKey), QStringLiteral("a.b.c"));
  driver.navigator().pushNamed(QStringLiteral("EKycContract"));
  auto* contract = qobject_cast<EKycContractState*>(driver.navigator().topScreenState());
  ASSERT_TRUE(contract);
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("contract.webView")));
  EXPECT_FALSE(shown(QStringLiteral("contract.problem")));
  contract->pageLoaded(false, QString());  // as the web view reports a failed load
  ASSERT_TRUE(driver.waitFor([&] { return shown(QStringLiteral("contract.retry")); }));
  EXPECT_EQ(text(QStringLiteral("contract.problem")), QString::fromUtf8(EKycContractState::kLoadFailed));
  EXPECT_FALSE(driver.find(QStringLiteral("contract.webView")));
  ASSERT_TRUE(driver.tap(QStringLiteral("contract.retry")));
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("contract.webView")));
  EXPECT_FALSE(shown(QStringLiteral("contract.problem")));
  EXPECT_TRUE(contract->contractUrl().endsWith(QStringLiteral("contract?token=a.b.c")));
}

TEST_F(TermsTest, TheContractAddressIsTheBaseAddressThenContractAndTheTokenWithNothingBetween) {
  EXPECT_EQ(EKycContractState::contractUrlOf(QStringLiteral("http://127.0.0.1:8080/"), QStringLiteral("a.b.c")),
            QStringLiteral("http://127.0.0.1:8080/contract?token=a.b.c"));
  // A base address without its slash gets none added.
  EXPECT_EQ(EKycContractState::contractUrlOf(QStringLiteral("http://h"), QStringLiteral("t")),
            QStringLiteral("http://hcontract?token=t"));
}

}  // namespace
}  // namespace ekyc
