#include "app/notifier_registry.h"
#include "app/platform/camera/app_lifecycle.h"
#include "flow_fixture.h"
#include "scroll_into_view.h"
#include "step_four/ekyc_step_four_notifier.h"
#include "step_four/ekyc_step_four_point_one_screen.h"
#include "step_four_replies.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::Json;
using testing::ShownToast;

const QString kFieldError = QStringLiteral("Vui lòng nhập trường này");

class StepFourPointOneTest : public testing::FlowTest {
 protected:
  void TearDown() override { AppLifecycle::instance().simulate(Qt::ApplicationActive); }
  EKycStepFourNotifier& notifier() { return driver.module().notifiers().get<EKycStepFourNotifier>(); }

  // Opens the screen on a lead and waits for its data.
  void open(const Json& overrides = Json::object()) {
    testing::enqueueLoad41(server, overrides);
    driver.navigator().pushNamed(QStringLiteral("EKycStepFourPointOne"));
    ASSERT_TRUE(driver.waitFor([&] { return notifier().isLoadedFourPointOne() && !driver.find(QStringLiteral("stepFourOne.loader")); }));
    driver.pump(50);
  }
  bool tap(const QString& name) { return testing::tapInView(driver, name); }
  bool checked(const QString& box) { return driver.property(box, "isChecked").toBool(); }
  QString text(const QString& name) { return driver.property(name, "text").toString(); }
  void emptyField(const QString& name) {
    tap(name);
    QQuickItem* field = driver.find(name);
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    driver.pressKey(Qt::Key_End);
    for (qsizetype n = text(name).size(); n > 0; --n) driver.pressKey(Qt::Key_Backspace);
  }
  void leaveField() {
    driver.tapOutside();
    driver.pump(30);
  }
  QStringList eventNamesSent() { return eventNames(); }
};

TEST_F(StepFourPointOneTest, TheLeadsGenderIsChosenAndUsPersonStartsAtNo) {
  open({{"gender", "1"}, {"isUSCitizen", true}});
  EXPECT_TRUE(checked(QStringLiteral("stepFourOne.gender.1")));
  EXPECT_FALSE(checked(QStringLiteral("stepFourOne.gender.0")));
  EXPECT_EQ(text(QStringLiteral("stepFourOne.gender.0.label")), QStringLiteral("Nam   "));
  EXPECT_TRUE(checked(QStringLiteral("stepFourOne.usCitizen.0")));
  tap(QStringLiteral("stepFourOne.usCitizen.1"));
  EXPECT_TRUE(notifier().fourPointOneRequestModel().isUSCitizen);
  EXPECT_TRUE(checked(QStringLiteral("stepFourOne.usCitizen.1"))) << "the row keeps the tapped choice";
}

TEST_F(StepFourPointOneTest, WithoutAGenderContinueShowsTheLineAndTheToastAndAChoiceClearsTheLine) {
  open();
  EXPECT_FALSE(checked(QStringLiteral("stepFourOne.gender.0")));
  EXPECT_FALSE(checked(QStringLiteral("stepFourOne.gender.1")));
  EXPECT_FALSE(driver.find(QStringLiteral("stepFourOne.genderError")));
  const size_t before = server.requests().size();
  tap(QStringLiteral("stepFourOne.submit"));
  EXPECT_EQ(server.requests().size(), before);
  EXPECT_EQ(toasts, (std::vector<ShownToast>{{QString::fromUtf8(EKycStepFourNotifier::kIncompleteMessage), true}}));
  dismissToasts();
  EXPECT_EQ(text(QStringLiteral("stepFourOne.genderError")), kFieldError);
  tap(QStringLiteral("stepFourOne.gender.0"));
  EXPECT_EQ(notifier().fourPointOneRequestModel().gender, QStringLiteral("0"));
  EXPECT_FALSE(driver.find(QStringLiteral("stepFourOne.genderError")));
  EXPECT_TRUE(checked(QStringLiteral("stepFourOne.gender.0")));
}

// Left by a tap in the bottom corner: with a home indicator that lies beside the scrolling area.
TEST_F(StepFourPointOneTest, AnEmptiedStreetLineShowsItsErrorWhenLeftAndTypingClearsIt) {
  open({{"gender", "0"}});
  const QString field = QStringLiteral("stepFourOne.permanent.detail");
  EXPECT_EQ(text(field), QStringLiteral("Số 12 Liễu Giai"));
  for (const double homeIndicator : {0.0, 34.0}) {
    SCOPED_TRACE("bottom inset " + std::to_string(homeIndicator));
    driver.module().safeArea().setInsets(0, homeIndicator);
    emptyField(field);
    EXPECT_TRUE(notifier().leadInfoResponseModel41().data.residentialAddress.isEmpty());
    leaveField();
    EXPECT_EQ(text(QStringLiteral("stepFourOne.permanent.detailError")), kFieldError);
    driver.type(field, QStringLiteral("So 3"));
    leaveField();
    EXPECT_FALSE(driver.find(QStringLiteral("stepFourOne.permanent.detailError")));
    EXPECT_EQ(notifier().leadInfoResponseModel41().data.residentialAddress, QStringLiteral("So 3"));
  }
}

TEST_F(StepFourPointOneTest, UncheckingShowsTheCurrentAddressFromTheLeadAndCheckingHidesIt) {
  open({{"gender", "0"}});
  const QString icon = QStringLiteral("stepFourOne.useSameAddress.icon");
  EXPECT_TRUE(driver.property(icon, "source").toString().endsWith(QStringLiteral("ic_checkbox_checked.png")));
  EXPECT_FALSE(driver.find(QStringLiteral("stepFourOne.current.province")));
  tap(QStringLiteral("stepFourOne.useSameAddress"));
  EXPECT_TRUE(driver.property(icon, "source").toString().endsWith(QStringLiteral("ic_checkbox_unchecked.png")));
  EXPECT_FALSE(notifier().fourPointOneRequestModel().isUseCurAddress);
  EXPECT_EQ(text(QStringLiteral("stepFourOne.current.province.text")), QStringLiteral("Thành phố Hồ Chí Minh"));
  EXPECT_EQ(text(QStringLiteral("stepFourOne.current.district.text")), QStringLiteral("Quận 1"));
  EXPECT_EQ(text(QStringLiteral("stepFourOne.current.ward.text")), QStringLiteral("Phường Đa Kao"));
  EXPECT_EQ(text(QStringLiteral("stepFourOne.current.detail")), QStringLiteral("45 Lê Thánh Tôn"));
  tap(QStringLiteral("stepFourOne.useSameAddress"));
  EXPECT_FALSE(driver.find(QStringLiteral("stepFourOne.current.province")));
  EXPECT_TRUE(notifier().fourPointOneRequestModel().isUseCurAddress);
}

TEST_F(StepFourPointOneTest, APickedProvinceGoesIntoTheLeadAndTheRequestAndEmptiesTheLowerRows) {
  open({{"gender", "0"}});
  tap(QStringLiteral("stepFourOne.permanent.province.box"));
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("searchableList.search")));
  EXPECT_EQ(driver.property(QStringLiteral("searchableList.search"), "placeholderText").toString(),
            QString::fromUtf8("Ti\xcc\x80m kie\xcc\x82\xcc\x81m"));
  driver.type(QStringLiteral("searchableList.search"), QStringLiteral("chi minh"));
  EXPECT_EQ(text(QStringLiteral("searchableList.rowText0")), QStringLiteral("Thành phố Hồ Chí Minh"));
  EXPECT_FALSE(driver.find(QStringLiteral("searchableList.row1")));
  driver.tap(QStringLiteral("searchableList.row0"));
  ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().topName() == QLatin1String("EKycStepFourPointOne"); }));
  EXPECT_EQ(notifier().fourPointOneRequestModel().residentialProvinceCode, QStringLiteral("79"));
  EXPECT_EQ(notifier().fourPointOneRequestModel().residentialProvince, QStringLiteral("Thành phố Hồ Chí Minh"));
  EXPECT_EQ(notifier().leadInfoResponseModel41().data.residentialProvinceCode, QStringLiteral("79"));
  EXPECT_EQ(text(QStringLiteral("stepFourOne.permanent.province.text")), QStringLiteral("Thành phố Hồ Chí Minh"));
  EXPECT_EQ(text(QStringLiteral("stepFourOne.permanent.district.text")), QStringLiteral("Chọn ..."));
}

TEST_F(StepFourPointOneTest, APickedPurposeIsShownAndSetsTheCode) {
  open({{"gender", "0"}, {"uses", "SALARY"}});
  const QString purpose = QStringLiteral("stepFourOne.purpose");
  EXPECT_EQ(driver.property(purpose, "displayText").toString(), QStringLiteral("Nhận lương"));
  QMetaObject::invokeMethod(driver.find(purpose), "activated", Q_ARG(int, 4));
  driver.pump(20);
  EXPECT_EQ(notifier().selectedUsesIndex(), 4);
  EXPECT_EQ(notifier().fourPointOneRequestModel().uses, QStringLiteral("CASH_FLOW"));
  EXPECT_EQ(driver.property(purpose, "displayText").toString(), QStringLiteral("Quản lý dòng tiền"));
}

TEST_F(StepFourPointOneTest, AFailedLoadOffersARetryContinueDoesNothingAndBackStaysAvailable) {
  server.enqueue({500, "{}"});
  driver.navigator().pushNamed(QStringLiteral("EKycStepFourPointOne"));
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("stepFourOne.retry")));
  dismissToasts();
  EXPECT_EQ(text(QStringLiteral("stepFourOne.loadError")),
            QString::fromUtf8(EKycStepFourPointOneState::kLoadFailedMessage));
  EXPECT_FALSE(driver.find(QStringLiteral("stepFourOne.permanent.province")));
  EXPECT_TRUE(driver.find(QStringLiteral("stepFourOne.permanentLoading.province")));
  const size_t before = server.requests().size();
  auto* state = qobject_cast<EKycStepFourPointOneState*>(driver.navigator().topScreenState());
  ASSERT_TRUE(state);
  state->submit();
  EXPECT_FALSE(driver.property(QStringLiteral("stepFourOne.submit"), "isEnable").toBool());
  EXPECT_EQ(server.requests().size(), before) << "nothing before the data is loaded";

  testing::enqueueLoad41(server, {{"gender", "1"}});
  driver.tap(QStringLiteral("stepFourOne.retry"));
  ASSERT_TRUE(driver.waitFor([&] { return !driver.find(QStringLiteral("stepFourOne.loader")); }));
  EXPECT_TRUE(checked(QStringLiteral("stepFourOne.gender.1")));
  EXPECT_TRUE(driver.find(QStringLiteral("stepFourOne.permanent.province")));
}

TEST_F(StepFourPointOneTest, ACurrentAddressShownDuringAHalfFailedLoadGetsItsTreeOnTheRetry) {
  server.enqueueJson(200, testing::envelopeWith(testing::lead41({{"isUseCurAddress", false}})));
  server.enqueue({500, "{}"});
  driver.navigator().pushNamed(QStringLiteral("EKycStepFourPointOne"));
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("stepFourOne.retry")));
  dismissToasts();
  testing::enqueueLoad41(server, {{"isUseCurAddress", false}});
  driver.tap(QStringLiteral("stepFourOne.retry"));
  ASSERT_TRUE(driver.waitFor([&] { return !driver.find(QStringLiteral("stepFourOne.loader")); }));
  driver.pump(20);
  EXPECT_EQ(text(QStringLiteral("stepFourOne.current.province.text")), QStringLiteral("Thành phố Hồ Chí Minh"));
  EXPECT_EQ(text(QStringLiteral("stepFourOne.current.ward.text")), QStringLiteral("Phường Đa Kao"));
}

TEST_F(StepFourPointOneTest, BackSendsItsEventAndPutsTheVideoScreenInThisOnesPlace) {
  open();
  driver.tap(QStringLiteral("stepIndicator.back"));
  EXPECT_EQ(eventNamesSent(), QStringList{"REGISTER_eKYC_INFORMATION_BACK"});
  EXPECT_EQ(driver.navigator().routeNames(), (QStringList{"EKycStepOne", "EKycStepThreeLiveness"}));
}

TEST_F(StepFourPointOneTest, OnlyARealReturnFromTheBackgroundReloadsAndTheEntriesStay) {
  open({{"gender", "0"}});
  auto* state = qobject_cast<EKycStepFourPointOneState*>(driver.navigator().topScreenState());
  ASSERT_TRUE(state);
  // The applicant's entries: a gender, the US question, another street line, a purpose.
  tap(QStringLiteral("stepFourOne.gender.1"));
  tap(QStringLiteral("stepFourOne.usCitizen.1"));
  notifier().leadInfoResponseModel41().data.residentialAddress = QStringLiteral("Số 3 Kim Mã");
  state->choosePurpose(2);

  // The notification shade: inactive and back, nothing is loaded.
  const size_t before = server.requests().size();
  AppLifecycle::instance().simulate(Qt::ApplicationInactive);
  AppLifecycle::instance().simulate(Qt::ApplicationActive);
  driver.pump(100);
  EXPECT_EQ(server.requests().size(), before);
  EXPECT_FALSE(state->overlayShown());

  // The background and back: reloaded; the backend's lead has changed a member the
  // applicant did not touch, and one the applicant did.
  testing::enqueueLoad41(server, {{"gender", "0"}, {"residentialAddress", "Số 99 Khác"},
                                  {"currentAddress", "46 Lê Thánh Tôn"}});
  AppLifecycle::instance().simulate(Qt::ApplicationInactive);
  AppLifecycle::instance().simulate(Qt::ApplicationHidden);
  AppLifecycle::instance().simulate(Qt::ApplicationActive);
  EXPECT_TRUE(state->overlayShown());
  ASSERT_TRUE(driver.waitFor([&] { return notifier().isLoadedFourPointOne() && !state->overlayShown(); }));
  EXPECT_EQ(server.requests().size(), before + 3);
  const auto& request = notifier().fourPointOneRequestModel();
  EXPECT_EQ(request.gender, QStringLiteral("1"));
  EXPECT_TRUE(request.isUSCitizen);
  EXPECT_EQ(request.uses, QStringLiteral("NATIONAL_PAYMENT"));
  EXPECT_EQ(notifier().selectedUsesIndex(), 2);
  EXPECT_EQ(notifier().leadInfoResponseModel41().data.residentialAddress, QStringLiteral("Số 3 Kim Mã"));
  EXPECT_EQ(request.currentAddress, QStringLiteral("46 Lê Thánh Tôn")) << "untouched members follow the backend";
  EXPECT_TRUE(checked(QStringLiteral("stepFourOne.gender.1")));
  EXPECT_EQ(text(QStringLiteral("stepFourOne.permanent.detail")), QStringLiteral("Số 3 Kim Mã"));
}

}  // namespace
}  // namespace ekyc
