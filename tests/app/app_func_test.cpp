#include "app/app_func.h"

#include <QTest>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

TEST(AppFuncTest, RunsOnceAfterTheDelay) {
  int calls = 0;
  const TimeoutHandle handle = AppFunc::setTimeout([&] { ++calls; }, 30);
  EXPECT_TRUE(handle.isActive());
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 2000));
  QTest::qWait(60);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(handle.isActive());
}

TEST(AppFuncTest, ACancelledTimeoutNeverFires) {
  int calls = 0;
  TimeoutHandle handle = AppFunc::setTimeout([&] { ++calls; }, 20);
  TimeoutHandle copy = handle;
  copy.cancel();
  QTest::qWait(80);
  EXPECT_EQ(calls, 0);
  handle.cancel();  // cancelling again is harmless
}

TEST(AppFuncTest, CancellingAfterItFiredIsHarmless) {
  int calls = 0;
  TimeoutHandle handle = AppFunc::setTimeout([&] { ++calls; }, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 2000));
  handle.cancel();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace ekyc
