#include "services_fixture.h"

#include "step_four/ekyc_step_four_point_two_screen.h"

#include <QColor>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::envelopeWith;
using testing::Json;

class StepFourPointTwoTest : public testing::ServicesTest {
 protected:
  // Chooses in the chooser a picker row opens.
  void choose(const QString& row, const QString& wanted) {
    tap(row + QStringLiteral(".box"));
    ASSERT_TRUE(driver.waitForItem(QStringLiteral("searchableList.search")));
    QQuickItem* entry = nullptr;
    for (int index = 0; QQuickItem* label = driver.find(QStringLiteral("searchableList.rowText%1").arg(index)); ++index) {
      if (label->property("text").toString() == wanted) entry = driver.find(QStringLiteral("searchableList.row%1").arg(index));
    }
    ASSERT_TRUE(entry) << wanted.toStdString();
    driver.tapItem(entry);
    ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().topName() == QLatin1String("EKycStepFourPointTwo"); }));
    driver.pump(50);
  }
  bool radioActive(int card) {
    return driver.property(QStringLiteral("stepFourTwo.cards.%1.radio").arg(card), "active").toBool();
  }
};

TEST_F(StepFourPointTwoTest, TheAccountLineAndTheFeeFollowTheLead) {
  struct Case {
    Json lead;
    QString account;
    QString fee;
  };
  const QString notice = QString::fromUtf8(EKycStepFourPointTwoState::kPhoneNotice);
  const std::vector<Case> cases = {
      {{{"type", "SPECIAL"}, {"accountNumber", "0988886868"}, {"onlineFeeAmount", "1500000"}, {"feeCurrency", "VND"}},
       QStringLiteral("0988886868"), QStringLiteral("1 500 000 VND")},
      {{{"type", "NORMAL"}, {"accountNumber", "0988886868"}, {"onlineFeeAmount", "0"}}, notice, QStringLiteral("Miễn phí")},
      {{{"type", "SPECIAL"}, {"accountNumber", "1234567"}, {"onlineFeeAmount", ""}}, QStringLiteral("1234567"),
       QStringLiteral("Miễn phí")},
      // Not a number: shown as received.
      {{{"type", "NORMAL"}, {"onlineFeeAmount", "mot trieu"}, {"feeCurrency", "VND"}}, notice, QStringLiteral("mot trieu VND")},
  };
  for (const Case& c : cases) {
    open(c.lead);
    EXPECT_EQ(text(QStringLiteral("stepFourTwo.accountNumber.value")), c.account);
    EXPECT_EQ(text(QStringLiteral("stepFourTwo.fee.value")), c.fee);
    driver.navigator().pop();
  }
}

TEST_F(StepFourPointTwoTest, WithOneCardYesTakesItAndNoHidesTheCardAndSwitchesToTheTransactionBranch) {
  open();
  EXPECT_TRUE(shown(QStringLiteral("stepFourTwo.singleCard.picture"))) << "unanswered: the card is offered";
  EXPECT_TRUE(driver.property(QStringLiteral("stepFourTwo.singleCard.picture"), "source")
                  .toString()
                  .endsWith(QStringLiteral("user-api/lead-auth/public/api/card/images?fileName=debit_napas.png")));
  tap(QStringLiteral("stepFourTwo.primeCard.0"));
  EXPECT_EQ(request().cardRegister, QStringLiteral("DEBIT_NAPAS"));
  EXPECT_TRUE(request().isRegisterCard);
  EXPECT_TRUE(shown(QStringLiteral("stepFourTwo.virtualCard")));
  EXPECT_TRUE(shown(QStringLiteral("stepFourTwo.receiveTitle")));
  EXPECT_EQ(text(QStringLiteral("stepFourTwo.nameInCard.value")), QStringLiteral("NGUYEN VAN AN"));

  tap(QStringLiteral("stepFourTwo.primeCard.1"));
  EXPECT_EQ(request().cardRegister, QString());
  EXPECT_FALSE(request().isRegisterCard);
  EXPECT_FALSE(shown(QStringLiteral("stepFourTwo.singleCard.picture")));
  EXPECT_FALSE(shown(QStringLiteral("stepFourTwo.virtualCard")));
  EXPECT_FALSE(shown(QStringLiteral("stepFourTwo.receiveTitle")));
  EXPECT_FALSE(shown(QStringLiteral("stepFourTwo.nameInCard")));
  EXPECT_TRUE(text(QStringLiteral("stepFourTwo.branchTitle.text")).contains(QStringLiteral("Lựa chọn chi nhánh thuận tiện giao dịch")));
  EXPECT_TRUE(shown(QStringLiteral("stepFourTwo.branch.branch")));
}

TEST_F(StepFourPointTwoTest, WithThreeCardsTheRadioFollowsTheCardTypeAndATapMovesIt) {
  open({{"cardRegister", "DEBIT_MASTER"}}, 3);
  // The cards arrive after the lead: the first card is the default.
  EXPECT_EQ(request().cardRegister, QStringLiteral("DEBIT_NAPAS"));
  EXPECT_TRUE(radioActive(0));
  EXPECT_FALSE(radioActive(1));
  tap(QStringLiteral("stepFourTwo.cards.2"));
  EXPECT_EQ(request().cardRegister, QStringLiteral("DEBIT_MASTER"));
  EXPECT_TRUE(radioActive(2));
  EXPECT_FALSE(radioActive(0));
  // A type that is not on offer: no radio is active.
  request().cardRegister = QStringLiteral("GOLD");
  tap(QStringLiteral("stepFourTwo.primeCard.0"));
  for (int card = 0; card < 3; ++card) EXPECT_FALSE(radioActive(card)) << card;
  tap(QStringLiteral("stepFourTwo.primeCard.1"));
  EXPECT_FALSE(shown(QStringLiteral("stepFourTwo.cards.0")));
}

TEST_F(StepFourPointTwoTest, DeliveryShowsTheAddressAndASecondBranchPickerCollectingOnlyTheBranch) {
  open();
  tap(QStringLiteral("stepFourTwo.primeCard.0"));
  EXPECT_EQ(notifier().receiveCardAt(), 0) << "the receive choice starts at the current address";
  EXPECT_TRUE(shown(QStringLiteral("stepFourTwo.delivery.province")));
  EXPECT_EQ(text(QStringLiteral("stepFourTwo.delivery.province.text")), QStringLiteral("Thành phố Hà Nội"));
  EXPECT_TRUE(shown(QStringLiteral("stepFourTwo.branchTitle")));
  EXPECT_TRUE(shown(QStringLiteral("stepFourTwo.branch.branch")));
  tap(QStringLiteral("stepFourTwo.receiveAt.1"));
  EXPECT_FALSE(request().isReceiveAtHome);
  EXPECT_FALSE(shown(QStringLiteral("stepFourTwo.delivery.province")));
  EXPECT_FALSE(shown(QStringLiteral("stepFourTwo.branchTitle")));
  EXPECT_TRUE(shown(QStringLiteral("stepFourTwo.branch.branch")));
  EXPECT_EQ(text(QStringLiteral("stepFourTwo.branch.branch.text")), QStringLiteral("Chi nhánh Ba Đình"))
      << "the one branch choice carries over";
}

TEST_F(StepFourPointTwoTest, AnotherBranchProvinceEmptiesDistrictAndBranchAndTheSubmitWantsABranchAgain) {
  open();
  tap(QStringLiteral("stepFourTwo.primeCard.1"));
  choose(QStringLiteral("stepFourTwo.branch.province"), QStringLiteral("Thành phố Hồ Chí Minh"));
  EXPECT_EQ(request().receiveCardBranchProvinceCode, QStringLiteral("79"));
  for (const QString& emptied : {request().receiveCardBranchDistrict, request().receiveCardBranchDistrictCode,
                                 request().receiveCardBranchCode, request().receiveCardBranchName,
                                 request().receiveCardBranchAddress}) {
    EXPECT_EQ(emptied, QString());
  }
  const size_t before = server.requests().size();
  tap(QStringLiteral("stepFourTwo.submit"));
  EXPECT_EQ(server.requests().size(), before);
  EXPECT_TRUE(notifier().errorReceiveCardBrannchCode());
}

TEST_F(StepFourPointTwoTest, TwoFocusLossesWithin700msSendOneLookup) {
  testing::ManualClock clock;
  Debouncer::setDefaultScheduleForTest(clock.schedule());
  open();
  Debouncer::setDefaultScheduleForTest({});
  server.enqueueJson(200, envelopeWith({{"id", 1}, {"name", "Võ Thị Hồng Nhung"}}));
  const QString field = QStringLiteral("stepFourTwo.referrer.input");
  testing::scrollIntoView(driver, field);
  driver.type(field, QStringLiteral("12345"));
  driver.tapOutside();
  clock.advance(400);
  testing::scrollIntoView(driver, field);
  driver.tap(field);
  driver.tapOutside();
  const size_t before = server.requests().size();
  clock.advance(699);
  driver.pump(100);
  EXPECT_EQ(server.requests().size(), before) << "700 ms after the second loss of focus, not after the first";
  clock.advance(1);
  ASSERT_TRUE(waitForRequests(before + 1));
  driver.pump(100);
  EXPECT_EQ(server.requests().size(), before + 1);
  EXPECT_TRUE(server.last().target.endsWith("daoInfo?daoNumber=12345"));
  ASSERT_TRUE(driver.waitFor([&] { return notifier().daoName() == QStringLiteral("Võ Thị Hồng Nhung"); }));
  EXPECT_EQ(request().daoCode, QStringLiteral("12345"));
}

TEST_F(StepFourPointTwoTest, ALockedUserNameTakesNoTypingAndThePhoneNumberIsSent) {
  open({{"isXRMUserNamelExist", false}, {"userNameRegisterIxo", "someone_else"}});
  const QString field = QStringLiteral("stepFourTwo.userName.input");
  EXPECT_EQ(text(field), QStringLiteral("0912345678"));
  tap(field);
  driver.type(field, QStringLiteral("abc"));
  EXPECT_EQ(text(field), QStringLiteral("0912345678"));
  EXPECT_EQ(notifier().fourPointTwoBody().userNameRegisterIxo, QStringLiteral("0912345678"));
  // And it looks locked, unlike an editable field.
  const QColor locked = driver.property(field + QStringLiteral(".box"), "color").value<QColor>();
  const QColor editable = driver.property(QStringLiteral("stepFourTwo.email.input.box"), "color").value<QColor>();
  EXPECT_TRUE(locked.isValid());
  EXPECT_NE(locked, editable);
  EXPECT_NE(driver.property(field, "color").value<QColor>(),
            driver.property(QStringLiteral("stepFourTwo.email.input"), "color").value<QColor>());
}

TEST_F(StepFourPointTwoTest, TheDetailsOpenAndCloseWithEachTap) {
  open();
  EXPECT_FALSE(shown(QStringLiteral("stepFourTwo.details")));
  tap(QStringLiteral("stepFourTwo.detail"));
  EXPECT_TRUE(shown(QStringLiteral("stepFourTwo.details")));
  tap(QStringLiteral("stepFourTwo.detail"));
  EXPECT_FALSE(shown(QStringLiteral("stepFourTwo.details")));
}

TEST_F(StepFourPointTwoTest, TheSecondSecurityQuestionStaysAfterAnotherAnswer) {
  open();
  tap(QStringLiteral("stepFourTwo.primeCard.0"));
  auto* state = qobject_cast<EKycStepFourPointTwoState*>(driver.navigator().topScreenState());
  ASSERT_TRUE(state);
  state->chooseSecretQuestion(1);
  tap(QStringLiteral("stepFourTwo.virtualCard.virtual.0"));
  EXPECT_EQ(driver.property(QStringLiteral("stepFourTwo.virtualCard.question"), "currentIndex").toInt(), 1);
  EXPECT_EQ(notifier().fourPointTwoBody().secretQuestion, QStringLiteral("SQS"));
}

}  // namespace
}  // namespace ekyc
