// The screens that lay out inside the safe area keep clear of the status bar (or notch) and
// the home indicator the host reports, and follow the insets when they change.
#include "apis/api_helper.h"
#include "apis/models/response/finish_response_model.h"
#include "components/toast_helper.h"
#include "app/screen_routes.h"
#include "recording_server.h"
#include "step_four/components/choose_address/ekyc_searchable_list_screen.h"
#include "step_one/ekyc_step_one_notifier.h"
#include "step_three/step_three_routes.h"
#include "step_two/fee_detail_modal.h"
#include "success/success_route.h"
#include "ui_driver.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::UiDriver;

constexpr double kScreenHeight = 844;

struct SafeAreaScreen {
  const char* page;       // the screen's object name
  const char* firstItem;  // its topmost control
  const char* scroll;     // what scrolls its content (null: nothing scrolls, no bottom edge to keep)
  double ownMargin;       // the screen's space above its first item, inside the safe area
  // Set where the screen's own space already allows for a status bar: the first item then lies
  // that far below the inset, or at its own space when that is lower.
  std::optional<double> belowInset = std::nullopt;
  // What must not move with the inset (the card window the engine crops), and where it lies.
  const char* fixedItem = nullptr;
  double fixedTop = 0;
  // What must begin below the first item whatever the inset (a loader that keeps the back icon
  // reachable).
  const char* belowFirst = nullptr;
  // The bottom control of a screen that does not scroll, and the screen's own space below it:
  // with a home indicator it ends 16 points above it, or at its own space when that is higher.
  const char* bottomItem = nullptr;
  double spaceBelowBottomItem = 0;
};

const SafeAreaScreen kScreens[] = {
    {route_name::kStepOne, "banner", "stepOne.scroll", 0},
    {route_name::kOtp, "otp.title", nullptr, 48},
    {"EKycStepTwo", "banner", "stepTwo.scroll", 0},
    {route_name::kStepThree, "banner", "stepThree.scroll", 0},
    {route_name::kStepThreeFrontCamera, "camera.back", nullptr, 56, std::nullopt, "camera.window", 210},
    {route_name::kStepThreeFrontCamera, "camera.title", nullptr, 56},
    {route_name::kStepThreeFrontCameraReview, "review.title", "review.scroll", 48},
    {route_name::kStepThreeBackCamera, "camera.back", nullptr, 56, std::nullopt, "camera.window", 210},
    {route_name::kStepThreeBackCameraReview, "review.title", "review.scroll", 48},
    {route_name::kStepThreeLivenessInstruction, "banner", "livenessInstruction.scroll", 0},
    // The oval overlay covers the whole screen at a fixed place; the close keeps clear of it.
    {route_name::kStepThreeLiveness, "liveness.close", nullptr, 48, 16, "liveness.overlay", 0, nullptr,
     "liveness.record", 32},
    {route_name::kStepFourPointOne, "stepIndicator", "stepFourOne.scroll", 0, std::nullopt, nullptr, 0,
     "stepFourOne.loader"},
    {route_name::kStepFourPointTwo, "stepFourTwo.back", "stepFourTwo.scroll", 12, std::nullopt, nullptr, 0,
     "stepFourTwo.loader"},
    {route_name::kContract, "contract.title", nullptr, 24},
    // The address and branch chooser, over step 4.
    {kSearchableListRoute, "searchableList.back", "searchableList.rows", 16},
    {"EKycSuccess", "success.picture", "success.scroll", 24},
    // Not a screen of its own but a layer over step 2: its close must stay reachable.
    {"FeeDetailModal", "feeDetail.close", "feeDetail.scroll", 24},
};

double expectedTop(const SafeAreaScreen& screen, double inset) {
  return screen.belowInset ? std::max(screen.ownMargin, inset + *screen.belowInset) : inset + screen.ownMargin;
}

class SafeAreaTest : public ::testing::Test {
 protected:
  std::unique_ptr<UiDriver> start(double top, double bottom) {
    UiDriver::Options options;
    options.topInset = top;
    options.bottomInset = bottom;
    auto driver = std::make_unique<UiDriver>(options);
    if (!driver->start()) return nullptr;
    ApiHelper::setBaseUrlOverride(server.baseUrl());
    driver->module().notifiers().get<EKycStepOneNotifier>().setPhoneNumber(QStringLiteral("0912345678"));
    return driver;
  }

  // Opens the screen on top and waits for its first item.
  QQuickItem* open(UiDriver& driver, const SafeAreaScreen& screen) {
    const QString page = QString::fromLatin1(screen.page);
    if (page == QLatin1String(route_name::kStepOne)) {
      // The first screen, already shown.
    } else if (page == QLatin1String(kSearchableListRoute)) {
      chooser.emplace(chooseFromList(driver.navigator(), {EKycSearchableListModel::of(QStringLiteral("01"), QStringLiteral("Hà Nội"))}));
    } else if (page == QLatin1String("FeeDetailModal")) {
      driver.navigator().push(makeFeeDetailModalRoute(driver.module().notifiers(), driver.navigator()));
    } else if (page == QLatin1String("EKycSuccess")) {
      // The success event reads the lead once.
      server.enqueueJson(200, R"({"status":"SUCCESS","code":"","message":"","path":"","requestId":"","data":{}})");
      pushSuccessScreen(driver.navigator(),
                        FinishResponseModel::fromJson({{"status", "SUCCESS"}, {"code", "FIN-00"}, {"message", ""},
                                                       {"path", "p"}, {"requestId", "r"},
                                                       {"data", {{"fullName", "An"}, {"accountNumber", "1"}}}}));
    } else {
      driver.navigator().pushNamed(page, {{QStringLiteral("lastStep"), QString()},
                                          {QStringLiteral("type"), QString()},
                                          {QStringLiteral("otpType"), QStringLiteral("OTP_STEP_ONE")},
                                          {QStringLiteral("leadCode"), QStringLiteral("LEAD-01")}});
    }
    QQuickItem* item = nullptr;
    driver.waitFor(
        [&] {
          item = itemOnPage(driver, screen.page, screen.firstItem);
          return item && item->height() > 0;
        },
        30000);
    return item;
  }

  static void close(UiDriver& driver, const SafeAreaScreen& screen) {
    if (QString::fromLatin1(screen.page) != QLatin1String(route_name::kStepOne)) driver.navigator().pop();
  }

  static QQuickItem* itemOnPage(UiDriver& driver, const char* page, const char* name) {
    QQuickItem* pageItem = driver.find(QString::fromLatin1(page));
    return pageItem ? pageItem->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
  }
  // The rows above `top` hold one colour: the page's background, nothing of its content.
  static bool onlyBackgroundAbove(const QImage& shot, double top) {
    for (int y = 0; y < static_cast<int>(top) && y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        if (shot.pixel(x, y) != shot.pixel(0, 0)) return false;
      }
    }
    return true;
  }
  static double sceneTop(QQuickItem* item) { return item->mapToScene(QPointF(0, 0)).y(); }
  static double sceneBottom(QQuickItem* item) { return item->mapToScene(QPointF(0, item->height())).y(); }

  testing::RecordingServer server;
  // The chooser's wait for a choice; closing the chooser ends it.
  std::optional<QCoro::Task<std::optional<EKycSearchableListModel>>> chooser;
};

TEST_F(SafeAreaTest, EachScreenStartsBelowTheTopInsetAndEndsAboveTheBottomOne) {
  struct Case {
    double top;
    double bottom;
  };
  // 0: the layout of a phone without insets; 44 and 34: an iPhone with a notch.
  for (const Case insets : {Case{0, 0}, Case{44, 34}}) {
    auto driver = start(insets.top, insets.bottom);
    ASSERT_TRUE(driver);
    for (const SafeAreaScreen& screen : kScreens) {
      SCOPED_TRACE(std::string(screen.page) + " " + screen.firstItem + " with a top inset of " +
                   std::to_string(insets.top));
      QQuickItem* first = open(*driver, screen);
      ASSERT_TRUE(first);
      EXPECT_DOUBLE_EQ(sceneTop(first), expectedTop(screen, insets.top));
      if (screen.scroll) {
        QQuickItem* scroll = itemOnPage(*driver, screen.page, screen.scroll);
        ASSERT_TRUE(scroll);
        EXPECT_DOUBLE_EQ(sceneBottom(scroll), kScreenHeight - insets.bottom);
        // Scrolled to its end, the content does not show under the status bar.
        scroll->setProperty("contentY", std::max(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
        EXPECT_TRUE(onlyBackgroundAbove(driver->window()->grabWindow(), insets.top)) << screen.scroll;
      }
      if (screen.fixedItem) {
        QQuickItem* fixed = itemOnPage(*driver, screen.page, screen.fixedItem);
        ASSERT_TRUE(fixed);
        EXPECT_DOUBLE_EQ(sceneTop(fixed), screen.fixedTop) << screen.fixedItem;
      }
      if (screen.bottomItem) {
        QQuickItem* bottomItem = itemOnPage(*driver, screen.page, screen.bottomItem);
        ASSERT_TRUE(bottomItem);
        EXPECT_DOUBLE_EQ(sceneBottom(bottomItem),
                         kScreenHeight - std::max(screen.spaceBelowBottomItem, insets.bottom + 16))
            << screen.bottomItem;
      }
      if (screen.belowFirst) {
        QQuickItem* below = itemOnPage(*driver, screen.page, screen.belowFirst);
        ASSERT_TRUE(below);
        EXPECT_GE(sceneTop(below), sceneBottom(first)) << screen.belowFirst;
      }
      close(*driver, screen);
    }
  }
}

// A toast's box and message end above the home indicator; its scrim still covers the whole screen.
TEST_F(SafeAreaTest, TheToastEndsAboveTheHomeIndicator) {
  constexpr double kToastSpaceBelowBox = 24;
  for (const double bottom : {0.0, 34.0}) {
    SCOPED_TRACE("bottom inset " + std::to_string(bottom));
    auto driver = start(47, bottom);
    ASSERT_TRUE(driver);
    ToastHelper::showError(QStringLiteral("Vui lòng kiểm tra lại thông tin đã nhập"));
    QQuickItem* box = nullptr;
    ASSERT_TRUE(driver->waitFor([&] {
      box = driver->find(QStringLiteral("toast.box"));
      return box && box->height() > 0;
    }));
    EXPECT_DOUBLE_EQ(sceneBottom(box), kScreenHeight - bottom - kToastSpaceBelowBox);
    QQuickItem* scrim = driver->find(QStringLiteral("scrim"));
    ASSERT_TRUE(scrim);
    EXPECT_DOUBLE_EQ(sceneBottom(scrim), kScreenHeight);
    driver->tapAt(QPointF(195, 200));  // closes it
    EXPECT_FALSE(ToastHelper::isShowing());
  }
}

// A host whose insets change (a rotation, an in-call bar) moves the screen on top at once.
TEST_F(SafeAreaTest, TheScreensFollowInsetsThatChange) {
  auto driver = start(0, 0);
  ASSERT_TRUE(driver);
  const SafeAreaScreen& review = kScreens[6];
  QQuickItem* title = open(*driver, review);
  ASSERT_TRUE(title);
  EXPECT_DOUBLE_EQ(sceneTop(title), 48);
  driver->module().safeArea().setInsets(20, 0);
  EXPECT_TRUE(driver->waitFor([&] { return sceneTop(title) == 68; })) << sceneTop(title);
  EXPECT_DOUBLE_EQ(driver->module().topInset(), 20);
}

TEST_F(SafeAreaTest, InsetsThatAreNotUsableCountAsNone) {
  auto driver = start(-10, std::numeric_limits<double>::quiet_NaN());
  ASSERT_TRUE(driver);
  EXPECT_EQ(driver->module().topInset(), 0);
  EXPECT_EQ(driver->module().bottomInset(), 0);
}

}  // namespace
}  // namespace ekyc
