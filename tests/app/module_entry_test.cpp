#include "app/app_config.h"
#include "app/build_context.h"
#include "app/platform/operating_system.h"
#include "components/ekyc_kit.h"
#include "log_capture.h"
#include "loopback_guard.h"
#include "recording_server.h"
#include "step_one/ekyc_step_one_notifier.h"
#include "ui_driver.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::UiDriver;

TEST(ModuleEntryTest, OpensStepOneWithTheCamerasAndTheRootContext) {
  UiDriver driver;
  ASSERT_TRUE(driver.start());
  EXPECT_EQ(driver.navigator().routeNames(), QStringList{"EKycStepOne"});
  EXPECT_EQ(AppConfig::instance().buildContextOrNull(), static_cast<BuildContext*>(&driver.module()));
  EXPECT_EQ(driver.module().notifiers().get<EKycStepOneNotifier>().cameras(), SimulatedCameraFacility::phoneCameras());
  EXPECT_NE(driver.find(QStringLiteral("stepOne.phone.input")), nullptr);
  EXPECT_EQ(driver.property(QStringLiteral("stepIndicator.title"), "text").toString(),
            QStringLiteral("Bước 1: Thông tin cơ bản"));
}

TEST(ModuleEntryTest, ACameraErrorAtStartIsLoggedAndTheFlowGoesOn) {
  UiDriver::Options options;
  UiDriver driver(options);
  driver.cameraFacility().failListingWith(CameraException(QStringLiteral("CameraAccessDenied"), QStringLiteral("denied")));
  testing::LogCapture log;
  ASSERT_TRUE(driver.start());
  EXPECT_TRUE(log.contains(QStringLiteral("Error in fetching the cameras: CameraAccessDenied: denied")));
  EXPECT_TRUE(driver.module().cameras().empty());
  EXPECT_TRUE(driver.module().notifiers().get<EKycStepOneNotifier>().cameras().empty());
}

TEST(ModuleEntryTest, TheConfigurationRecoloursTheScreen) {
  UiDriver::Options options;
  options.configAnswer = QStringLiteral(R"({"color":"#123456","partner_code":"BANK"})");
  UiDriver driver(options);
  ASSERT_TRUE(driver.start());
  ASSERT_TRUE(driver.waitFor([&] {
    return driver.property(QStringLiteral("stepCircle1"), "color").value<QColor>() == QColor(0x12, 0x34, 0x56);
  }));
  EXPECT_EQ(driver.module().notifiers().get<EKycStepOneNotifier>().partnerCode(), QStringLiteral("BANK"));
  EXPECT_EQ(driver.property(QStringLiteral("banner"), "height").toDouble(), 138.0);
}

// The banner's logo: the configured one when it loads, the bundled one when it does not.
TEST(ModuleEntryTest, ALogoThatFailsToLoadGivesWayToTheBundledOne) {
  testing::RecordingServer images;
  QFile png(QStringLiteral(":/assets/images/logo_default.png"));
  ASSERT_TRUE(png.open(QIODevice::ReadOnly));
  const QByteArray pngBytes = png.readAll();
  // A new address for each case: the screens keep the images they loaded.
  const auto served = [&](int n) { return images.baseUrl() + QStringLiteral("logo%1.png").arg(n); };
  struct LogoCase {
    QString configured;
    testing::ScriptedReply reply;
    QString shown;
  };
  const QString bundled = EKycKit::instance().bundledLogoUrl();
  const LogoCase cases[] = {
      {served(1), {200, pngBytes, "image/png"}, served(1)},
      {served(2), {404, "<html>missing</html>", "text/html"}, bundled},
      {served(3), {200, "not a picture", "image/png"}, bundled},
      {QStringLiteral("http://127.0.0.1:1/logo.png"), {}, bundled},  // nothing listens there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.configured.toStdString() + " " + c.reply.body.left(20).toStdString());
    images.enqueue(c.reply);
    UiDriver::Options options;
    options.configAnswer = QStringLiteral(R"({"logo":"%1"})").arg(c.configured);
    UiDriver driver(options);
    ASSERT_TRUE(driver.start());
    ASSERT_TRUE(driver.waitFor([&] {
      return driver.property(QStringLiteral("banner.logo"), "status").toInt() == 1 &&  // Image.Ready
             driver.property(QStringLiteral("banner.logo"), "source").toUrl() == QUrl(c.shown);
    })) << driver.property(QStringLiteral("banner.logo"), "source").toUrl().toString().toStdString();
    EXPECT_EQ(driver.property(QStringLiteral("banner"), "height").toDouble(), 138.0);
  }
}

TEST(ModuleEntryTest, TheScreensReachNoHostOutsideThisMachine) {
  QStringList refused;
  testing::installLoopbackGuard([&](const QString& refusal) { refused << refusal; });
  {
    UiDriver::Options options;
    options.configAnswer = QStringLiteral(R"({"logo":"https://www.example.com/logo.png"})");
    UiDriver driver(options);
    ASSERT_TRUE(driver.start());
    EXPECT_TRUE(driver.waitFor([&] {
      return driver.property(QStringLiteral("banner.logo"), "source").toUrl() == QUrl(EKycKit::instance().bundledLogoUrl());
    }));
  }
  testing::installTestLoopbackGuard();
  ASSERT_EQ(refused.size(), 1);
  EXPECT_TRUE(refused[0].contains(QStringLiteral("https://www.example.com/logo.png")));
}

TEST(ModuleEntryTest, WithoutAConfigHandlerTheFlowStartsUnconfigured) {
  UiDriver::Options options;
  options.configAnswer.reset();
  UiDriver driver(options);
  ASSERT_TRUE(driver.start());
  driver.pump(50);
  EXPECT_FALSE(AppConfig::instance().logo());
  EXPECT_EQ(driver.property(QStringLiteral("banner"), "height").toDouble(), 0.0) << "no logo takes no space";
  EXPECT_EQ(driver.property(QStringLiteral("stepCircle1"), "color").value<QColor>().rgba(), AppConfig::kFallbackGreen);
}

struct BackCase {
  OperatingSystem os;
  std::optional<QString> closeAnswer;
  bool leaves;
  bool asksHost;
};

TEST(ModuleEntryTest, StepOneBackLeavesTheFlowPerSystem) {
  const BackCase cases[] = {
      {OperatingSystem::Android, QStringLiteral("false"), true, false},
      {OperatingSystem::Other, std::nullopt, true, false},
      {OperatingSystem::iOS, QStringLiteral("true"), true, true},
      {OperatingSystem::iOS, QStringLiteral("false"), false, true},
      {OperatingSystem::iOS, std::nullopt, false, true},
  };
  // The back icon and the system back alike: on iOS the host decides either way.
  for (const auto& c : cases) {
    for (const bool gesture : {false, true}) {
      UiDriver driver;
      setOperatingSystemOverride(c.os);
      if (c.closeAnswer) driver.host().answer(QStringLiteral("close"), QStringLiteral("close"), HostReply::success(*c.closeAnswer));
      ASSERT_TRUE(driver.start());
      int exits = 0;
      QObject::connect(&driver.module(), &EKycModule::flowExited, [&] { ++exits; });
      if (gesture) {
        driver.navigator().handleBack();
      } else {
        ASSERT_TRUE(driver.tap(QStringLiteral("stepIndicator.back")));
      }
      driver.pump(50);
      const std::string label = operatingSystemName(c.os).toStdString() + (gesture ? ", gesture" : ", back icon");
      EXPECT_EQ(exits, c.leaves ? 1 : 0) << label;
      EXPECT_EQ(driver.host().callsOn(QStringLiteral("close")).size(), c.asksHost ? 1 : 0) << label;
      EXPECT_EQ(driver.navigator().routeNames(), QStringList{"EKycStepOne"});
    }
  }
}

TEST(ModuleEntryTest, OnIosTapsWhileTheCloseQuestionIsPendingAskNothingMore) {
  UiDriver driver;
  setOperatingSystemOverride(OperatingSystem::iOS);
  driver.host().hold(QStringLiteral("close"), QStringLiteral("close"));
  ASSERT_TRUE(driver.start());
  int exits = 0;
  QObject::connect(&driver.module(), &EKycModule::flowExited, [&] { ++exits; });
  for (int tap = 0; tap < 3; ++tap) ASSERT_TRUE(driver.tap(QStringLiteral("stepIndicator.back")));
  driver.pump(50);
  EXPECT_EQ(driver.host().callsOn(QStringLiteral("close")).size(), 1);

  // Once the host has answered "false", the next tap asks again.
  driver.host().release(QStringLiteral("close"), QStringLiteral("close"), HostReply::success(QStringLiteral("false")));
  driver.pump(50);
  EXPECT_EQ(exits, 0);
  driver.host().hold(QStringLiteral("close"), QStringLiteral("close"));
  ASSERT_TRUE(driver.tap(QStringLiteral("stepIndicator.back")));
  driver.pump(50);
  EXPECT_EQ(driver.host().callsOn(QStringLiteral("close")).size(), 2);
  driver.host().release(QStringLiteral("close"), QStringLiteral("close"), HostReply::success(QStringLiteral("true")));
  driver.pump(50);
  EXPECT_EQ(exits, 1);
}

TEST(ModuleEntryTest, WritesAScreenshot) {
  UiDriver driver;
  ASSERT_TRUE(driver.start());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("step_one.png"));
  ASSERT_TRUE(driver.screenshot(path));
  const QImage image(path);
  EXPECT_EQ(image.size(), QSize(390, 844));
}

}  // namespace
}  // namespace ekyc
