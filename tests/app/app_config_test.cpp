#include "app/app_config.h"
#include "app/platform/operating_system.h"
#include "app/platform/simulated_camera_facility.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <gtest/gtest.h>

namespace ekyc {
namespace {

class AppConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::resetProcessState(); }
  void TearDown() override { testing::resetProcessState(); }

  static void configureColor(std::optional<QString> color) {
    AppConfig::instance().setConfig({}, std::move(color), {}, {}, {}, {}, {}, {});
  }
};

struct ColorCase {
  const char* text;
  Argb expected;
  bool logsError;
};

TEST_F(AppConfigTest, BrandColourFromHexText) {
  const ColorCase cases[] = {
      {"#1E9F5A", 0xFF1E9F5A, false}, {"801E9F5A", 0x801E9F5A, false}, {"##1E9F5A", 0xFF1E9F5A, false},
      {"1E9F5", AppConfig::kFallbackGreen, false}, {"#1E9F5A0", AppConfig::kFallbackGreen, false},
      {"#GG9F5A", AppConfig::kFallbackGreen, true},  {" 1E9F5A0", AppConfig::kFallbackGreen, true}, {"+1E9F5A0", AppConfig::kFallbackGreen, true},
  };
  for (const auto& c : cases) {
    testing::LogCapture log;
    configureColor(QString::fromLatin1(c.text));
    log.clear();
    EXPECT_EQ(AppConfig::instance().getColor(), c.expected) << c.text;
    EXPECT_EQ(!log.lines().isEmpty(), c.logsError) << c.text;
  }
}

TEST_F(AppConfigTest, NoColourIsGreen) {
  EXPECT_EQ(AppConfig::instance().getColor(), AppConfig::kFallbackGreen);
  configureColor(std::nullopt);
  EXPECT_EQ(AppConfig::instance().getColor(), AppConfig::kFallbackGreen);
}

TEST_F(AppConfigTest, LogoWithoutHttpBecomesTheDefault) {
  AppConfig::instance().setDefaultLogoUrl(std::nullopt);
  EXPECT_EQ(AppConfig::instance().defaultLogoUrl(), QString::fromUtf8(EKYC_DEFAULT_LOGO_URL)) << "the build's value";
  const QString fallback = QStringLiteral("qrc:/assets/images/logo_default.png");
  AppConfig::instance().setDefaultLogoUrl(fallback);
  const std::pair<std::optional<QString>, QString> cases[] = {
      {std::nullopt, fallback},
      {QStringLiteral("www.bank.vn/logo.png"), fallback},
      {QStringLiteral("ftp://bank.vn/logo.png"), fallback},
      {QStringLiteral("https://bank.vn/logo.png"), QStringLiteral("https://bank.vn/logo.png")},
      {QStringLiteral("http://bank.vn/logo.png"), QStringLiteral("http://bank.vn/logo.png")},
  };
  for (const auto& [logo, stored] : cases) {
    AppConfig::instance().setConfig(logo, {}, {}, {}, {}, {}, {}, {});
    EXPECT_EQ(AppConfig::instance().logo(), stored);
  }
}

TEST_F(AppConfigTest, SetConfigReplacesEveryFieldAndLogsThem) {
  testing::LogCapture log;
  AppConfig::instance().setConfig(QStringLiteral("https://l"), QStringLiteral("#123456"), QStringLiteral("TABLET"),
                                  QStringLiteral("P1"), QStringLiteral("R1"), QStringLiteral("C1"), 2.5,
                                  QStringLiteral("dev"));
  AppConfig::instance().setConfig({}, {}, {}, {}, {}, {}, {}, {});
  const auto& config = AppConfig::instance();
  EXPECT_FALSE(config.color());
  EXPECT_FALSE(config.partnerCode());
  EXPECT_FALSE(config.logoRatio());
  EXPECT_EQ(config.environment(), BackendEnvironment::Prod);
  ASSERT_EQ(log.lines().size(), 2);
  EXPECT_EQ(log.lines()[0],
            QStringLiteral("SET-CONFIG\n_logo=https://l;\n_color=#123456;\n_deviceType=TABLET;\n_partnerCode=P1;\n"
                           "_referralCode=R1;\n_campaignId=C1;\n_logoRatio=2.5;\n_env=dev;"));
}

TEST_F(AppConfigTest, OnlyExactDevAndPilotLeaveProduction) {
  const std::pair<std::optional<QString>, BackendEnvironment> cases[] = {
      {std::nullopt, BackendEnvironment::Prod},          {QString(), BackendEnvironment::Prod},
      {QStringLiteral("DEV"), BackendEnvironment::Prod}, {QStringLiteral("Pilot"), BackendEnvironment::Prod},
      {QStringLiteral("prod"), BackendEnvironment::Prod}, {QStringLiteral("dev"), BackendEnvironment::Dev},
      {QStringLiteral("pilot"), BackendEnvironment::Pilot},
  };
  for (const auto& [env, expected] : cases) {
    AppConfig::instance().setConfig({}, {}, {}, {}, {}, {}, {}, env);
    EXPECT_EQ(AppConfig::instance().environment(), expected) << env.value_or(QStringLiteral("<absent>")).toStdString();
  }
}

TEST_F(AppConfigTest, CameraPresetFollowsSystemAndHomeIndicator) {
  struct Case {
    OperatingSystem os;
    double inset;
    ResolutionPreset expected;
  };
  const Case cases[] = {{OperatingSystem::iOS, 0, ResolutionPreset::Medium},
                        {OperatingSystem::iOS, 34, ResolutionPreset::High},
                        {OperatingSystem::Android, 0, ResolutionPreset::High},
                        {OperatingSystem::Android, 24, ResolutionPreset::High}};
  SimulatedCameraFacility facility;
  AppConfig::instance().setCameraFacility(&facility);
  for (const auto& c : cases) {
    setOperatingSystemOverride(c.os);
    EXPECT_EQ(cameraPresetFor(c.inset), c.expected);
  }
  const auto controller = AppConfig::instance().getCameraController(SimulatedCameraFacility::phoneCameras()[0]);
  EXPECT_FALSE(controller->audioEnabled());
  AppConfig::instance().setCameraFacility(nullptr);
}

TEST_F(AppConfigTest, ReadingTheBuildContextBeforeTheHomeIsAnError) {
  EXPECT_THROW(AppConfig::instance().getBuildContext(), std::logic_error);
}

}  // namespace
}  // namespace ekyc
