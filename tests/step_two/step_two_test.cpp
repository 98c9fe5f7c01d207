#include "flow_fixture.h"
#include "holding_server.h"
#include "scroll_into_view.h"
#include "step_four/ekyc_step_four_notifier.h"
#include "step_one/ekyc_step_one_notifier.h"
#include "step_two/ekyc_step_two_notifier.h"

#include <QImage>
#include <QJsonDocument>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

QByteArray envelope(const char* status, const char* data = "{}", const char* message = "") {
  return QStringLiteral(R"({"status":"%1","code":"ACC-00","message":"%2","path":"p","requestId":"r","data":%3})")
      .arg(QString::fromLatin1(status), QString::fromUtf8(message), QString::fromUtf8(data))
      .toUtf8();
}

// Two free-and-paid numbers of three digits and one of six, nothing in between.
constexpr const char* kThreeAndSix =
    R"({"vip3":[{"account":"686","onlineFeeAmount":"0","offlineFeeAmount":"50000"},)"
    R"({"account":"868","onlineFeeAmount":"1500000","offlineFeeAmount":"2000000"}],)"
    R"("vip4":[],"vip5":null,)"
    R"("vip6":[{"account":"123686","onlineFeeAmount":"15000","offlineFeeAmount":"liên hệ"}]})";

class StepTwoTest : public testing::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    driver.module().notifiers().get<EKycStepOneNotifier>().setPhoneNumber(QStringLiteral("0912345678"));
  }

  EKycStepTwoNotifier& notifier() { return driver.module().notifiers().get<EKycStepTwoNotifier>(); }
  void openStepTwo(const QString& lastStep = QString()) {
    driver.navigator().pushNamed(QStringLiteral("EKycStepTwo"), {{QStringLiteral("lastStep"), lastStep}});
    ASSERT_TRUE(driver.waitForItem(QStringLiteral("stepTwo.submit")));
  }
  QString text(const QString& objectName) { return driver.property(objectName, "text").toString(); }
  bool shown(const QString& objectName) { return driver.find(objectName) != nullptr; }
  QString rangeShown() { return driver.property(QStringLiteral("stepTwo.range"), "currentText").toString(); }
  bool busy() {
    auto& n = notifier();
    return n.isLoading() || n.isLoadingUnselectedAccount() || !n.selectingAccountNumber().isEmpty();
  }
  // Taps and waits until the call it started has been answered and handled.
  void tapAndSettle(const QString& objectName) {
    const size_t before = server.requests().size();
    testing::tapInView(driver, objectName);
    ASSERT_TRUE(waitForRequests(before + 1));
    ASSERT_TRUE(driver.waitFor([&] { return !busy(); }));
    driver.pump(20);
  }
  void typeTail(const QString& digits) {
    testing::scrollIntoView(driver, QStringLiteral("stepTwo.tail"));
    driver.type(QStringLiteral("stepTwo.tail"), digits);
  }
  void searchTail(const QString& tail, const char* data) {
    typeTail(tail);
    server.enqueueJson(200, envelope("SUCCESS", data));
    tapAndSettle(QStringLiteral("stepTwo.submit"));
  }
  // Each event the host received: its name and its argument text.
  QStringList events() {
    QStringList list;
    for (const auto& call : driver.host().callsOn(QStringLiteral("event"))) {
      list << call.method + QLatin1Char(' ') + call.argument.toString();
    }
    return list;
  }
  QStringList shownRows() {
    QStringList rows;
    for (const auto& account : notifier().accountList()) {
      if (shown(QStringLiteral("stepTwo.account:") + account.accountNumber)) rows << account.accountNumber;
    }
    return rows;
  }
};

TEST_F(StepTwoTest, ASearchGroupsTheNumbersByLengthAndTheTabsChooseTheRows) {
  openStepTwo();
  EXPECT_EQ(notifier().getCurrentSelectedAccountLength(), 0) << "no groups yet";
  searchTail(QStringLiteral("686"), kThreeAndSix);

  const auto& sent = server.requests().back();
  EXPECT_TRUE(sent.target.endsWith("/user-api/lead-auth/private/api/search/special-account"));
  EXPECT_EQ(sent.body, QByteArray(R"({"range":"3-6","suffix":"686","isPhone":false})"));

  const auto& list = notifier().accountList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].toJson().dump(),
            R"({"index":0,"accountNumber":"686","fee":"0","feeOrigional":"50000","accountLength":3})");
  EXPECT_EQ(list[2].accountLength, 6);
  ASSERT_EQ(notifier().selectButtonModels().size(), 2u);
  EXPECT_EQ(notifier().selectButtonModels()[0].toJson().dump(), R"({"index":0,"title":"TK 3 - 4 ký tự","value":"3"})");
  EXPECT_EQ(notifier().selectButtonModels()[1].toJson().dump(), R"({"index":1,"title":"TK 6 ký tự","value":"6"})");
  EXPECT_EQ(notifier().getCurrentSelectedAccountLength(), 3);

  EXPECT_EQ(shownRows(), (QStringList{"686", "868"}));
  testing::tapInView(driver, QStringLiteral("stepTwo.tab:TK 6 ký tự"));
  EXPECT_EQ(notifier().getCurrentSelectedAccountLength(), 6);
  EXPECT_EQ(shownRows(), QStringList{"123686"});

  EXPECT_EQ(events(), (QStringList{
                          R"(REGISTER_ESODEP_NUMBER_INPUT {"dataArray": [{"account_type": "lucky_account"},{"account_length": "3-6"}]})",
                          R"(REGISTER_ESODEP_NUMBER_INPUT_INS_ADJ {"dataArray": [{"account_type": "esodep"},{"account_length": "3-6"}]})"}));
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycStepTwo")) << "a search does not go on";
}

TEST_F(StepTwoTest, ARowOfLengthTabsWiderThanTheScreenScrollsSideways) {
  QString groups;
  for (int length = 3; length <= 12; ++length) {
    groups += QStringLiteral(R"(%1"vip%2":[{"account":"%3","onlineFeeAmount":"0","offlineFeeAmount":"0"}])")
                  .arg(groups.isEmpty() ? QString() : QStringLiteral(","))
                  .arg(length)
                  .arg(QString(length, QLatin1Char('6')));
  }
  openStepTwo();
  searchTail(QStringLiteral("666"), ("{" + groups + "}").toUtf8().constData());
  auto* row = driver.find(QStringLiteral("stepTwo.tabs"));
  ASSERT_TRUE(row);
  EXPECT_GT(row->property("contentWidth").toDouble(), row->width());
  // The cut edge says that the row goes on.
  EXPECT_TRUE(row->property("moreToTheRight").toBool());
  EXPECT_FALSE(row->property("moreToTheLeft").toBool());
  EXPECT_TRUE(driver.property(QStringLiteral("stepTwo.tabsMoreRight"), "visible").toBool());
  testing::tapInView(driver, QStringLiteral("stepTwo.tab:TK 12 ký tự"));
  EXPECT_GT(row->property("contentX").toDouble(), 0);
  EXPECT_FALSE(row->property("moreToTheRight").toBool());
  EXPECT_TRUE(row->property("moreToTheLeft").toBool());
  EXPECT_EQ(notifier().getCurrentSelectedAccountLength(), 12);
  EXPECT_EQ(shownRows(), QStringList{"666666666666"});
}

TEST_F(StepTwoTest, FeesShowFreeOverTheStruckOriginalAndGroupedAmounts) {
  openStepTwo();
  searchTail(QStringLiteral("686"), kThreeAndSix);
  EXPECT_EQ(text(QStringLiteral("stepTwo.account:686.fee")), QStringLiteral("Miễn phí"));
  EXPECT_EQ(text(QStringLiteral("stepTwo.account:686.feeOrigional")), QStringLiteral("50 000 VND"));
  EXPECT_TRUE(driver.property(QStringLiteral("stepTwo.account:686.feeOrigional"), "font").value<QFont>().strikeOut());
  EXPECT_EQ(text(QStringLiteral("stepTwo.account:868.fee")), QStringLiteral("1 500 000 VND"));
  EXPECT_EQ(text(QStringLiteral("stepTwo.account:868.feeOrigional")), QStringLiteral("2 000 000 VND"));
  testing::tapInView(driver, QStringLiteral("stepTwo.tab:TK 6 ký tự"));
  EXPECT_EQ(text(QStringLiteral("stepTwo.account:123686.fee")), QStringLiteral("15 000 VND"));
  EXPECT_EQ(text(QStringLiteral("stepTwo.account:123686.feeOrigional")), QStringLiteral("liên hệ VND"));
}

// The rows inside the table's outline leave its rounded bottom corners drawn.
TEST_F(StepTwoTest, TheTablesOutlineKeepsItsRoundedBottomCorners) {
  openStepTwo();
  searchTail(QStringLiteral("686"), kThreeAndSix);
  ASSERT_TRUE(testing::scrollIntoView(driver, QStringLiteral("stepTwo.account:868")));
  driver.pump(50);
  QQuickItem* table = driver.find(QStringLiteral("stepTwo.accounts"));
  ASSERT_TRUE(table);
  const QImage shot = driver.window()->grabWindow();
  const double ratio = shot.devicePixelRatio();
  // At 45 degrees a corner of radius 6 runs 6 - 6 / sqrt(2), about 1.8 points, in from both edges.
  const double in = 6 - 6 / std::sqrt(2.0);
  for (const double x : {in, table->width() - in}) {
    const QPointF corner = table->mapToScene(QPointF(x, table->height() - in)) * ratio;
    int darkest = 255;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        darkest = std::min(darkest, qGray(shot.pixel(static_cast<int>(corner.x()) + dx, static_cast<int>(corner.y()) + dy)));
      }
    }
    EXPECT_LT(darkest, 240) << "no outline at the bottom corner at x " << x;
  }
}

TEST_F(StepTwoTest, TheDigitCountChoosesTheRangeAndTheFieldTakesFifteen) {
  openStepTwo();
  EXPECT_TRUE(notifier().isPhoneNumberType());
  EXPECT_FALSE(shown(QStringLiteral("stepTwo.range")));
  EXPECT_EQ(text(QStringLiteral("stepTwo.submit.label")), QStringLiteral("Tiếp tục"));

  typeTail(QStringLiteral("12345678"));
  EXPECT_FALSE(notifier().isPhoneNumberType()) << "focusing the field takes the tail-number way";
  EXPECT_EQ(driver.property(QStringLiteral("stepTwo.tailRadio.icon"), "source").toString(),
            QStringLiteral("qrc:/assets/images/ic_radio_active.png"));
  EXPECT_EQ(text(QStringLiteral("stepTwo.submit.label")), QStringLiteral("Tìm kiếm"));
  EXPECT_EQ(rangeShown(), QStringLiteral("7 đến 9 số"));

  const struct {
    const char* typed;  // appended to what the field holds
    int backspaces;     // pressed first
    const char* range;
  } steps[] = {{"90", 0, "10 đến 12 số"}, {"123", 0, "13 đến 15 số"}, {"", 11, "3 đến 6 số"}, {"", 1, "3 đến 6 số"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.range);
    for (int press = 0; press < step.backspaces; ++press) driver.pressKey(Qt::Key_Backspace);
    if (*step.typed) typeTail(QString::fromLatin1(step.typed));
    EXPECT_EQ(rangeShown(), QString::fromUtf8(step.range));
    EXPECT_EQ(notifier().tailNumber(), text(QStringLiteral("stepTwo.tail")));
  }
  EXPECT_EQ(notifier().tailNumber().size(), 1) << "a single digit falls back to the first range";

  typeTail(QStringLiteral("2345678901234567"));
  EXPECT_EQ(text(QStringLiteral("stepTwo.tail")), QStringLiteral("123456789012345")) << "the 16th character is refused";
  EXPECT_EQ(notifier().tailNumber(), QStringLiteral("123456789012345"));
  EXPECT_EQ(notifier().selectedTailNumberType(), 3);

  // The applicant can still pick another range in the drop-down.
  QQuickItem* range = driver.find(QStringLiteral("stepTwo.range"));
  ASSERT_TRUE(range);
  QMetaObject::invokeMethod(range, "activated", Q_ARG(int, 1));
  EXPECT_EQ(notifier().selectedTailNumberType(), 1);
  EXPECT_EQ(notifier().tailNumber(), QStringLiteral("123456789012345")) << "the digits stay";
}

TEST_F(StepTwoTest, ThePhoneNumberRadioClearsTheSearch) {
  openStepTwo();
  searchTail(QStringLiteral("12345678"), kThreeAndSix);
  ASSERT_TRUE(shown(QStringLiteral("stepTwo.tab:TK 3 - 4 ký tự")));
  notifier().setSelectedEKycStepTwoSelectButtonIndex(1);

  testing::tapInView(driver, QStringLiteral("stepTwo.phoneRadio"));
  EXPECT_TRUE(notifier().isPhoneNumberType());
  EXPECT_TRUE(notifier().accountList().empty());
  EXPECT_TRUE(notifier().selectButtonModels().empty());
  EXPECT_EQ(notifier().selectedTailNumberType(), 0);
  EXPECT_EQ(notifier().selectedEKycStepTwoSelectButtonIndex(), 0);
  EXPECT_FALSE(shown(QStringLiteral("stepTwo.tab:TK 3 - 4 ký tự")));
  EXPECT_FALSE(shown(QStringLiteral("stepTwo.accounts.header")));
  EXPECT_TRUE(text(QStringLiteral("stepTwo.tail")).isEmpty());
  EXPECT_EQ(text(QStringLiteral("stepTwo.phone.input")), QStringLiteral("0912345678"));

  // Back on the tail-number way, the range starts again at "3-6".
  testing::tapInView(driver, QStringLiteral("stepTwo.tailRadio"));
  EXPECT_EQ(rangeShown(), QStringLiteral("3 đến 6 số"));
}

TEST_F(StepTwoTest, ThePhoneNumberWaySelectsThePhoneAndGoesOnByTheStepCode) {
  openStepTwo();
  server.enqueueJson(200, envelope("SUCCESS", R"({"accountNumber":"0912345678"})"));
  tapAndSettle(QStringLiteral("stepTwo.submit"));
  const auto& sent = server.requests().back();
  EXPECT_TRUE(sent.target.endsWith("/user-api/lead-auth/private/api/select/special-account"));
  EXPECT_EQ(sent.body, QByteArray(R"({"accountNumber":"0912345678","isPhone":true})"));
  EXPECT_EQ(events(), (QStringList{
                          R"(REGISTER_ESODEP_NUMBER_INPUT {"dataArray": [{"account_type": "lucky_account"},{"account_length": "10"}]})",
                          R"(REGISTER_ESODEP_NUMBER_INPUT_INS_ADJ {"dataArray": [{"account_type": "Phonenumber"},{"account_length": "10"}]})"}));
  // The empty step code goes on to step 3, on top of step 2.
  EXPECT_EQ(driver.navigator().routeNames(), (QStringList{"EKycStepOne", "EKycStepTwo", "EKycStepThree"}));
}

TEST_F(StepTwoTest, SelectingANumberTellsWhetherItWasPaidAndClearsTheChoice) {
  const struct {
    const char* account;
    const char* tab;
    const char* paid;
  } cases[] = {{"686", nullptr, "no"}, {"868", nullptr, "yes"}, {"123686", "stepTwo.tab:TK 6 ký tự", "yes"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    driver.navigator().popUntilFirst();
    openStepTwo(QStringLiteral("3-3"));
    searchTail(QStringLiteral("686"), kThreeAndSix);
    if (c.tab) testing::tapInView(driver, QString::fromUtf8(c.tab));
    server.enqueueJson(200, envelope("SUCCESS", R"({"accountNumber":"x"})"));
    tapAndSettle(QStringLiteral("stepTwo.account:%1.select").arg(QString::fromLatin1(c.account)));
    // Step 4.1 then loads its data: the selection is the last request to its path.
    const auto selection = std::find_if(server.requests().rbegin(), server.requests().rend(), [](const auto& request) {
      return request.target.endsWith("/user-api/lead-auth/private/api/select/special-account");
    });
    ASSERT_NE(selection, server.requests().rend());
    EXPECT_EQ(selection->body,
              QStringLiteral(R"({"accountNumber":"%1","isPhone":false})").arg(QString::fromLatin1(c.account)).toUtf8());
    EXPECT_EQ(events().constLast(),
              QStringLiteral(R"(REGISTER_ESODEP_CHOOSE_ACCOUNT {"dataArray": [{"luckyaccount_paid": "%1"}]})")
                  .arg(QString::fromLatin1(c.paid)));
    EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycStepFourPointOne"));
    EXPECT_TRUE(notifier().accountList().empty()) << "the choice starts afresh";
    EXPECT_TRUE(notifier().isPhoneNumberType());
    EXPECT_EQ(notifier().lastStep(), QStringLiteral("3-3"));
    // Step 4.1 loads on the default replies; its requests must not take the next round's.
    ASSERT_TRUE(driver.waitFor(
        [&] { return driver.module().notifiers().get<EKycStepFourNotifier>().isLoadedFourPointOne(); }));
  }
}

TEST_F(StepTwoTest, DecliningSpecialNumbersPostsWithoutABodyAndReopensStepTwoForCodeOne) {
  openStepTwo(QStringLiteral("1"));
  server.enqueueJson(200, envelope("SUCCESS"));
  tapAndSettle(QStringLiteral("stepTwo.decline"));
  const auto& sent = server.requests().back();
  EXPECT_TRUE(sent.target.endsWith("/user-api/lead-auth/private/api/un-selected/special-account"));
  EXPECT_TRUE(sent.body.isEmpty());
  EXPECT_EQ(events(), (QStringList{
                          R"(REGISTER_ESODEP_NUMBER_INPUT {"dataArray": [{"account_type": "normal_account"},{"account_length": ""}]})",
                          R"(REGISTER_ESODEP_NUMBER_INPUT_INS_ADJ {"dataArray": [{"account_type": "normal_account"},{"account_length": ""}]})"}));
  EXPECT_EQ(driver.navigator().routeNames(), (QStringList{"EKycStepOne", "EKycStepTwo", "EKycStepTwo"}));
  EXPECT_TRUE(notifier().lastStep().isEmpty()) << "the new step 2 screen opened with the empty code";
}

TEST_F(StepTwoTest, WhileANumberIsBeingSelectedItsRowIsBusyAndTheOthersIgnoreTaps) {
  openStepTwo();
  searchTail(QStringLiteral("686"), kThreeAndSix);
  testing::HoldingServer holding;
  ApiHelper::setBaseUrlOverride(holding.baseUrl());

  testing::tapInView(driver, QStringLiteral("stepTwo.account:686.select"));
  ASSERT_TRUE(driver.waitFor([&] { return holding.heldCount() == 1; }));
  EXPECT_EQ(notifier().selectingAccountNumber(), QStringLiteral("686"));
  EXPECT_TRUE(shown(QStringLiteral("stepTwo.account:686.select.progress")));
  EXPECT_FALSE(shown(QStringLiteral("stepTwo.account:686.select.button")));
  EXPECT_FALSE(driver.property(QStringLiteral("stepTwo.account:868.select"), "isEnable").toBool());
  EXPECT_EQ(driver.property(QStringLiteral("stepTwo.account:868.select.button"), "color").value<QColor>().rgba(), 0x4CC4C4C4u);
  testing::tapInView(driver, QStringLiteral("stepTwo.account:868.select"));
  driver.pump(50);
  EXPECT_EQ(holding.heldCount(), 1) << "no second selection";

  // The call fails: the busy mark ends, no event, still on step 2.
  holding.dropAll();
  ASSERT_TRUE(driver.waitFor([&] { return !busy(); }));
  EXPECT_TRUE(shown(QStringLiteral("stepTwo.account:868.select.button")));
  EXPECT_EQ(driver.property(QStringLiteral("stepTwo.account:868.select.button"), "color").value<QColor>().rgba(), 0xFFC4C4C4u);
  EXPECT_EQ(events().size(), 2) << "only the search's pair";
  dismissToasts();
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycStepTwo"));
}

// Each way of settling the number, refused by the backend or failing on the way.
TEST_F(StepTwoTest, ARefusedOrFailedCallEndsItsBusyMarkWithNoEventAndStaysOnStepTwo) {
  const struct {
    const char* name;
    bool tailWay;
    const char* control;
  } operations[] = {{"search", true, "stepTwo.submit"},
                    {"phone", false, "stepTwo.submit"},
                    {"decline", false, "stepTwo.decline"},
                    {"select", true, "stepTwo.account:686.select"}};
  const testing::ScriptedReply failures[] = {
      {200, envelope("FAIL", "{}", "Số tài khoản đã được khách hàng khác lựa chọn")},
      {500, envelope("FAIL")},
      {200, "not json"},
      {.dropConnection = true}};
  for (const auto& operation : operations) {
    for (const auto& failure : failures) {
      SCOPED_TRACE(std::string(operation.name) + " " + std::to_string(failure.status) + " " + failure.body.toStdString());
      driver.navigator().popUntilFirst();
      openStepTwo();
      if (operation.tailWay) searchTail(QStringLiteral("686"), kThreeAndSix);
      const qsizetype eventsBefore = events().size();
      toasts.clear();
      server.enqueue(failure);
      tapAndSettle(QString::fromLatin1(operation.control));
      EXPECT_EQ(events().size(), eventsBefore);
      EXPECT_FALSE(busy());
      // The request layer tells of a refusal; a call that brought no readable reply says so itself.
      ASSERT_FALSE(toasts.empty());
      if (failure.dropConnection || !failure.body.startsWith('{')) {
        EXPECT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts.back(), (testing::ShownToast{QStringLiteral("Đã có lỗi xảy ra vui lòng thử lại sau"), true}));
      }
      dismissToasts();
      EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycStepTwo"));
    }
  }
}

TEST_F(StepTwoTest, AReplyWhoseScreenHasClosedLeadsNowhere) {
  openStepTwo();
  testing::HoldingServer holding;
  ApiHelper::setBaseUrlOverride(holding.baseUrl());
  testing::tapInView(driver, QStringLiteral("stepTwo.submit"));
  ASSERT_TRUE(driver.waitFor([&] { return holding.heldCount() == 1; }));
  testing::tapInView(driver, QStringLiteral("stepIndicator.back"));
  ASSERT_EQ(driver.navigator().routeNames(), QStringList{"EKycStepOne"});

  holding.answer(envelope("SUCCESS", R"({"accountNumber":"0912345678"})"));
  ASSERT_TRUE(driver.waitFor([&] { return !busy(); }));
  driver.pump(50);
  EXPECT_EQ(driver.navigator().routeNames(), QStringList{"EKycStepOne"});
  EXPECT_TRUE(events().isEmpty());
}

TEST_F(StepTwoTest, NumbersFoundAfterTurningToThePhoneNumberAreNotShown) {
  openStepTwo();
  typeTail(QStringLiteral("686"));
  testing::HoldingServer holding;
  ApiHelper::setBaseUrlOverride(holding.baseUrl());
  testing::tapInView(driver, QStringLiteral("stepTwo.submit"));
  ASSERT_TRUE(driver.waitFor([&] { return holding.heldCount() == 1; }));
  testing::tapInView(driver, QStringLiteral("stepTwo.phoneRadio"));

  holding.answer(envelope("SUCCESS", kThreeAndSix));
  ASSERT_TRUE(driver.waitFor([&] { return !busy(); }));
  EXPECT_TRUE(notifier().accountList().empty());
  EXPECT_FALSE(shown(QStringLiteral("stepTwo.accounts.header")));
  EXPECT_TRUE(events().isEmpty());
}

}  // namespace
}  // namespace ekyc
