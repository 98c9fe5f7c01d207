#include "app/debouncer.h"
#include "manual_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

TEST(DebouncerTest, ABurstRunsOnlyItsLastActionADelayAfterTheLastCall) {
  testing::ManualClock clock;
  Debouncer debouncer(700, clock.schedule());
  QStringList ran;
  debouncer.run([&] { ran << QStringLiteral("first"); });
  clock.advance(699);
  debouncer.run([&] { ran << QStringLiteral("second"); });
  clock.advance(699);
  EXPECT_TRUE(ran.isEmpty());
  clock.advance(1);
  EXPECT_EQ(ran, QStringList{QStringLiteral("second")});
  clock.advance(5000);
  EXPECT_EQ(ran.size(), 1);
  // After a run a new call starts a new delay.
  debouncer.run([&] { ran << QStringLiteral("third"); });
  clock.advance(700);
  EXPECT_EQ(ran.size(), 2);
}

TEST(DebouncerTest, APendingActionDiesWithItsDebouncer) {
  testing::ManualClock clock;
  bool ran = false;
  {
    Debouncer debouncer(700, clock.schedule());
    debouncer.run([&] { ran = true; });
  }
  clock.advance(1000);
  EXPECT_FALSE(ran);
}

TEST(DebouncerTest, OnTheEventLoopABurstRunsOnce) {
  Debouncer debouncer(20);
  int runs = 0;
  debouncer.run([&] { ++runs; });
  debouncer.run([&] { ++runs; });
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace ekyc
