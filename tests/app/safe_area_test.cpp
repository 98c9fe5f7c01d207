// The screens that lay out inside the safe area keep clear of the status bar (or notch) and
// the home indicator the host reports, and follow the insets when they change.
#include "apis/api_helper.h"
#include "apis/models/response/finish_response_model.h"
#include "recording_server.h"
#include "step_one/ekyc_step_one_notifier.h"
#include "step_three/step_three_routes.h"
#include "step_two/fee_detail_modal.h"
#include "success/success_route.h"
#include "ui_driver.h"

#include <QQuickItem>

#include <limits>
#include <memory>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::UiDriver;

constexpr double kScreenHeight = 844;

struct SafeAreaScreen {
  const char* page;       // the screen's object name
  const char* firstItem;  // its topmost item
  const char* scroll;     // what scrolls its content
  double ownMargin;       // the screen's space above its first item, inside the safe area
};

const SafeAreaScreen kScreens[] = {
    {"EKycStepTwo", "banner", "stepTwo.scroll", 0},
    {route_name::kStepThreeFrontCameraReview, "review.title", "review.scroll", 48},
    {route_name::kStepThreeBackCameraReview, "review.title", "review.scroll", 48},
    {"EKycSuccess", "success.picture", "success.scroll", 24},
    // Not a screen of its own but a layer over step 2: its close must stay reachable.
    {"FeeDetailModal", "feeDetail.close", "feeDetail.scroll", 24},
};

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
    if (page == QLatin1String("FeeDetailModal")) {
      driver.navigator().push(makeFeeDetailModalRoute(driver.module().notifiers(), driver.navigator()));
    } else if (page == QLatin1String("EKycSuccess")) {
      // The success event reads the lead once.
      server.enqueueJson(200, R"({"status":"SUCCESS","code":"","message":"","path":"","requestId":"","data":{}})");
      pushSuccessScreen(driver.navigator(),
                        FinishResponseModel::fromJson({{"status", "SUCCESS"}, {"code", "FIN-00"}, {"message", ""},
                                                       {"path", "p"}, {"requestId", "r"},
                                                       {"data", {{"fullName", "An"}, {"accountNumber", "1"}}}}));
    } else {
      driver.navigator().pushNamed(page, {{QStringLiteral("lastStep"), QString()}, {QStringLiteral("type"), QString()}});
    }
    QQuickItem* item = nullptr;
    driver.waitFor([&] {
      item = itemOnPage(driver, screen.page, screen.firstItem);
      return item && item->height() > 0;
    });
    return item;
  }

  static QQuickItem* itemOnPage(UiDriver& driver, const char* page, const char* name) {
    QQuickItem* pageItem = driver.find(QString::fromLatin1(page));
    return pageItem ? pageItem->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
  }
  static double sceneTop(QQuickItem* item) { return item->mapToScene(QPointF(0, 0)).y(); }
  static double sceneBottom(QQuickItem* item) { return item->mapToScene(QPointF(0, item->height())).y(); }

  testing::RecordingServer server;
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
      SCOPED_TRACE(std::string(screen.page) + " with a top inset of " + std::to_string(insets.top));
      QQuickItem* first = open(*driver, screen);
      ASSERT_TRUE(first);
      EXPECT_DOUBLE_EQ(sceneTop(first), insets.top + screen.ownMargin);
      QQuickItem* scroll = itemOnPage(*driver, screen.page, screen.scroll);
      ASSERT_TRUE(scroll);
      EXPECT_DOUBLE_EQ(sceneBottom(scroll), kScreenHeight - insets.bottom);
      driver->navigator().pop();
    }
  }
}

// A host whose insets change (a rotation, an in-call bar) moves the screen on top at once.
TEST_F(SafeAreaTest, TheScreensFollowInsetsThatChange) {
  auto driver = start(0, 0);
  ASSERT_TRUE(driver);
  const SafeAreaScreen& review = kScreens[1];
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
