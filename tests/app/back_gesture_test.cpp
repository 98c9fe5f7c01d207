// The system back on each screen does what the screen's own back or cancel control does: the
// same screens left on the stack and the same events sent, except that closing a card review
// that way sends no retry event. Every screen is opened over step 1, where a resumed
// application puts steps 4.1 and 4.2, so a plain pop would land on step 1.
#include "apis/api_helper.h"
#include "app/screen_routes.h"
#include "recording_server.h"
#include "step_four/components/choose_address/ekyc_searchable_list_screen.h"
#include "step_three/step_three_routes.h"
#include "step_two/fee_detail_modal.h"
#include "ui_driver.h"

#include <cctype>
#include <memory>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::UiDriver;

enum class Way { Control, Gesture };

struct BackCase {
  const char* page;        // the screen opened over step 1
  const char* control;     // its visible way back
  QStringList stackAfter;  // the screens left, bottom first
  QStringList events;      // what the way back sends
  std::optional<QStringList> gestureEvents = std::nullopt;  // where the gesture sends other events
};

void PrintTo(const BackCase& screen, std::ostream* out) { *out << screen.page << " / " << screen.control; }
void PrintTo(Way way, std::ostream* out) { *out << (way == Way::Control ? "control" : "gesture"); }

const QString kStepOne = QString::fromLatin1(route_name::kStepOne);

const BackCase kCases[] = {
    {"EKycStepTwo", "stepIndicator.back", {kStepOne}, {}},
    {"FeeDetailModal", "feeDetail.close", {kStepOne}, {}},
    {route_name::kStepThree, "stepIndicator.back", {kStepOne}, {}},
    {route_name::kStepThreeFrontCamera, "camera.back", {kStepOne}, {}},
    {route_name::kStepThreeFrontCameraReview, "review.retake", {kStepOne}, {"REGISTER_eKYC_OCR_CMND_F_RETRY"}, QStringList{}},
    {route_name::kStepThreeBackCameraReview, "review.retake", {kStepOne}, {"REGISTER_eKYC_OCR_CMND_B_RETRY"}, QStringList{}},
    {route_name::kStepThreeLivenessInstruction, "stepIndicator.back", {kStepOne}, {}},
    {route_name::kStepThreeLiveness, "liveness.close", {kStepOne, route_name::kStepThreeLivenessInstruction}, {}},
    {route_name::kStepFourPointOne, "stepIndicator.back", {kStepOne, route_name::kStepThreeLiveness},
     {"REGISTER_eKYC_INFORMATION_BACK"}},
    {route_name::kStepFourPointTwo, "stepFourTwo.back", {kStepOne, route_name::kStepFourPointOne},
     {"REGISTER_eKYC_VAS_BACK"}},
    {route_name::kStepFourConfirm, "stepFourConfirm.cancel", {kStepOne}, {"REGISTER_eKYC_TNC_BACK"}},
    {route_name::kContract, "contract.agree", {kStepOne}, {}},
    {kSearchableListRoute, "searchableList.back", {kStepOne}, {}},
    {route_name::kOtp, "otp.back", {kStepOne}, {}},
};

class BackGestureTest : public ::testing::TestWithParam<std::tuple<BackCase, Way>> {
 protected:
  void open(const BackCase& screen) {
    const QString page = QString::fromLatin1(screen.page);
    if (page == QLatin1String(kSearchableListRoute)) {
      chooser.emplace(chooseFromList(driver.navigator(), {EKycSearchableListModel::of(QStringLiteral("01"), QStringLiteral("Hà Nội"))}));
    } else if (page == QLatin1String("FeeDetailModal")) {
      driver.navigator().push(makeFeeDetailModalRoute(driver.module().notifiers(), driver.navigator()));
    } else {
      driver.navigator().pushNamed(page, {{QStringLiteral("lastStep"), QString()},
                                          {QStringLiteral("otpType"), QStringLiteral("OTP_STEP_ONE")},
                                          {QStringLiteral("leadCode"), QStringLiteral("LEAD-01")}});
    }
  }
  // The pages on the stack, without the toasts a screen's loading may have shown.
  QStringList pages() {
    QStringList names = driver.navigator().routeNames();
    names.removeAll(QStringLiteral("toast"));
    return names;
  }
  QStringList eventNames() {
    QStringList names;
    for (const auto& call : driver.host().callsOn(QStringLiteral("event"))) names << call.method;
    return names;
  }
  void dismissToasts() {
    while (driver.navigator().depth() > 1 && driver.navigator().topName() == QLatin1String("toast")) driver.navigator().pop();
  }

  testing::RecordingServer server;
  UiDriver driver;
  std::optional<QCoro::Task<std::optional<EKycSearchableListModel>>> chooser;
};

TEST_P(BackGestureTest, LeavesAsTheScreensOwnControlDoes) {
  const auto& [screen, way] = GetParam();
  ASSERT_TRUE(driver.start());
  ApiHelper::setBaseUrlOverride(server.baseUrl());
  open(screen);
  const QString control = QString::fromLatin1(screen.control);
  ASSERT_TRUE(driver.waitFor([&] {
    QQuickItem* page = driver.find(QString::fromLatin1(screen.page));
    QQuickItem* item = page ? page->findChild<QQuickItem*>(control) : nullptr;
    return item && item->isVisible() && item->height() > 0;
  }, 30000));
  driver.pump(100);
  dismissToasts();
  const qsizetype eventsBefore = eventNames().size();

  if (way == Way::Control) {
    ASSERT_TRUE(driver.tap(control));
  } else {
    driver.navigator().handleBack();
  }
  EXPECT_TRUE(driver.waitFor([&] { return pages() == screen.stackAfter; })) << pages().join(u',').toStdString();
  driver.pump(100);
  EXPECT_EQ(pages(), screen.stackAfter);
  EXPECT_EQ(eventNames().mid(eventsBefore),
            way == Way::Gesture && screen.gestureEvents ? *screen.gestureEvents : screen.events);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<BackCase, Way>>& info) {
  const auto& [screen, way] = info.param;
  std::string name = std::string(screen.page) + "_" + screen.control + (way == Way::Control ? "_control" : "_gesture");
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, BackGestureTest,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(Way::Control, Way::Gesture)),
                         caseName);

}  // namespace
}  // namespace ekyc
