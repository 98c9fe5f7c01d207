#include "ekyc_sdk/utils/throttler.h"

#include <gtest/gtest.h>

namespace ekyc_sdk {
namespace {

using namespace std::chrono_literals;

TEST(SdkThrottler, PassesAtOnceThenDropsUntilThePeriodHasPassed) {
  std::chrono::steady_clock::time_point now{};
  Throttler throttler(300, [&] { return now; });
  std::vector<int> ran;
  for (int at : {0, 100, 299, 300, 350, 599, 600, 1500}) {
    now = std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(at);
    throttler.run([&] { ran.push_back(at); });
  }
  EXPECT_EQ(ran, (std::vector<int>{0, 300, 600, 1500}));
}

TEST(SdkThrottler, DisposeLetsTheNextCallPass) {
  std::chrono::steady_clock::time_point now{};
  Throttler throttler(1000, [&] { return now; });
  int runs = 0;
  throttler.run([&] { ++runs; });
  now += 10ms;
  throttler.dispose();
  throttler.run([&] { ++runs; });
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace ekyc_sdk
