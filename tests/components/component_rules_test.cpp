#include "components/component_rules.h"

#include <gtest/gtest.h>

#include <array>

namespace ekyc::component_rules {
namespace {

constexpr Argb kBrand = 0xFF1E9F5A;

TEST(ComponentRulesTest, BannerHeight) {
  const QString logo = QStringLiteral("https://bank.vn/logo.png");
  EXPECT_DOUBLE_EQ(bannerHeight(390, logo, std::nullopt), 138);
  EXPECT_DOUBLE_EQ(bannerHeight(390, logo, 0.0), 138);
  EXPECT_DOUBLE_EQ(bannerHeight(390, logo, -2.0), 138);
  EXPECT_DOUBLE_EQ(bannerHeight(390, logo, 3.0), 138);
  EXPECT_DOUBLE_EQ(bannerHeight(390, logo, 2.0), 203);
  EXPECT_DOUBLE_EQ(bannerHeight(390, QString(), 2.0), 0) << "no logo, no space";
}

TEST(ComponentRulesTest, StepIndicatorTitlesAndColours) {
  EXPECT_EQ(stepTitle(1), QStringLiteral("Bước 1: Thông tin cơ bản"));
  EXPECT_EQ(stepTitle(2), QStringLiteral("Bước 2: Chọn số tài khoản mong muốn"));
  EXPECT_EQ(stepTitle(3), QStringLiteral("Bước 3: Chụp CMND/ CCCD và quay video"));
  EXPECT_EQ(stepTitle(4), QStringLiteral("Bước 4: Thông tin bổ sung và dịch vụ"));
  EXPECT_EQ(stepTitle(5), QStringLiteral("Thành công"));
  EXPECT_EQ(stepTitle(0), QString());
  EXPECT_EQ(stepTitle(6), QString());

  struct Case {
    int step;
    std::array<Argb, 5> circles;
    std::array<Argb, 4> connectors;  // before circles 2..5
  };
  const Argb g = kInactiveCircle;
  const Argb c = kInactiveConnector;
  const Case cases[] = {
      {0, {g, g, g, g, g}, {c, c, c, c}},
      {3, {kBrand, kBrand, kBrand, g, g}, {kBrand, kBrand, c, c}},
      {6, {kBrand, kBrand, kBrand, kBrand, kBrand}, {kBrand, kBrand, kBrand, kBrand}},
  };
  for (const auto& k : cases) {
    for (int circle = 1; circle <= 5; ++circle) {
      EXPECT_EQ(stepCircleColor(k.step, circle, kBrand), k.circles[circle - 1]) << k.step << "/" << circle;
      if (circle > 1) {
        EXPECT_EQ(stepConnectorColor(k.step, circle, kBrand), k.connectors[circle - 2]);
      }
    }
  }
}

TEST(ComponentRulesTest, PrimaryButtonTakesTapsOnlyWhenEnabledAndIdle) {
  EXPECT_TRUE(buttonAcceptsTap(true, false));
  EXPECT_FALSE(buttonAcceptsTap(false, false));
  EXPECT_FALSE(buttonAcceptsTap(true, true));
  EXPECT_FALSE(buttonAcceptsTap(false, true));
  EXPECT_EQ(buttonBackground(true, kBrand), kBrand);
  EXPECT_EQ(buttonBackground(false, kBrand), 0x4CC4C4C4u);
}

TEST(ComponentRulesTest, DashesSpreadFromEdgeToEdge) {
  EXPECT_EQ(dashCount(335), 33);
  EXPECT_EQ(dashCount(9.9), 0);
  EXPECT_EQ(dashCount(10), 1);
  EXPECT_DOUBLE_EQ(dashOffset(0, 33, 335), 0);
  EXPECT_DOUBLE_EQ(dashOffset(32, 33, 335), 330) << "the last dash ends at the edge";
  EXPECT_DOUBLE_EQ(dashOffset(16, 33, 335), 165);
}

}  // namespace
}  // namespace ekyc::component_rules
