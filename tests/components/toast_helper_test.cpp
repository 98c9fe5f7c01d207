#include "components/toast_helper.h"
#include "ui_driver.h"

#include <QTest>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::UiDriver;

TEST(ToastHelperTest, ClosesItselfAfterItsTime) {
  UiDriver driver;
  ASSERT_TRUE(driver.start());
  ToastHelper::showError(QStringLiteral("Đã có lỗi xảy ra vui lòng thử lại sau"));
  EXPECT_TRUE(ToastHelper::isShowing());
  EXPECT_EQ(driver.navigator().topKind(), RouteKind::BottomSheet);
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("toast.message")));
  EXPECT_EQ(driver.property(QStringLiteral("toast.message"), "text").toString(),
            QStringLiteral("Đã có lỗi xảy ra vui lòng thử lại sau"));
  EXPECT_EQ(driver.property(QStringLiteral("toast.box"), "color").value<QColor>(), QColor::fromRgba(0xB2E10700));
  EXPECT_TRUE(driver.waitFor([] { return !ToastHelper::isShowing(); }, 5000));
  EXPECT_EQ(driver.navigator().routeNames(), QStringList{"EKycStepOne"});
}

TEST(ToastHelperTest, AnEarlyDismissalLeavesTheTimerNothingToClose) {
  UiDriver driver;
  ASSERT_TRUE(driver.start());
  ToastHelper::show(QStringLiteral("Xin chào"));
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("scrim")));
  EXPECT_EQ(driver.property(QStringLiteral("toast.box"), "color").value<QColor>(), QColor::fromRgba(0xB2000000));
  driver.tapAt(QPointF(195, 100));  // outside the sheet
  EXPECT_FALSE(ToastHelper::isShowing());
  ASSERT_EQ(driver.navigator().depth(), 1);
  driver.navigator().pushNamed(QStringLiteral("SomeLaterScreen"));
  QTest::qWait(1400);
  EXPECT_EQ(driver.navigator().routeNames(), (QStringList{"EKycStepOne", "SomeLaterScreen"}));
}

}  // namespace
}  // namespace ekyc
