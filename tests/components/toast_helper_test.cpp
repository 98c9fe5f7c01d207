#include "components/toast_helper.h"
#include "step_one/ekyc_step_one_notifier.h"
#include "ui_driver.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::UiDriver;

QList<QTimer*> pendingTimers() {
  QList<QTimer*> active;
  for (QTimer* timer : QCoreApplication::instance()->findChildren<QTimer*>()) {
    if (timer->isActive()) active << timer;
  }
  return active;
}

TEST(ToastHelperTest, ClosesItselfAfterItsTime) {
  UiDriver driver;
  ASSERT_TRUE(driver.start());
  const QList<QTimer*> before = pendingTimers();
  ToastHelper::showError(QStringLiteral("Đã có lỗi xảy ra vui lòng thử lại sau"));
  QList<QTimer*> started;
  for (QTimer* timer : pendingTimers()) {
    if (!before.contains(timer)) started << timer;
  }
  ASSERT_EQ(started.size(), 1);
  EXPECT_TRUE(started[0]->isSingleShot());
  EXPECT_EQ(started[0]->interval(), 1200);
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

TEST(ToastHelperTest, EachTimerClosesItsOwnToastAndTheNextTapReachesTheScreen) {
  UiDriver driver;
  ASSERT_TRUE(driver.start());
  Navigator& navigator = driver.navigator();
  ToastHelper::showError(QStringLiteral("first"));
  QTest::qWait(300);
  ToastHelper::showError(QStringLiteral("second"));
  ASSERT_EQ(navigator.routeNames(), (QStringList{"EKycStepOne", "toast", "toast"}));
  const int secondToast = navigator.idAt(2);

  // The first timer takes the first toast, not the one above it.
  ASSERT_TRUE(driver.waitFor([&] { return navigator.depth() == 2; }, 5000));
  EXPECT_EQ(navigator.idAt(1), secondToast);
  EXPECT_TRUE(ToastHelper::isShowing()) << "one toast is still on screen";

  ASSERT_TRUE(driver.waitFor([&] { return navigator.depth() == 1; }, 5000));
  EXPECT_FALSE(ToastHelper::isShowing());
  QTest::qWait(100);
  EXPECT_EQ(navigator.routeNames(), QStringList{"EKycStepOne"});

  // Nothing is left to swallow the tap: "Tiếp tục" runs its check.
  ASSERT_TRUE(driver.tap(QStringLiteral("stepOne.submit")));
  EXPECT_EQ(driver.module().notifiers().get<EKycStepOneNotifier>().phoneNumberError(),
            QString::fromUtf8(EKycStepOneNotifier::kPhoneFormatError));
}

}  // namespace
}  // namespace ekyc
