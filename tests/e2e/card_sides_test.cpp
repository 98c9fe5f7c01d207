#include "apis/api_helper.h"
#include "app/desktop/reference_backend_process.h"
#include "card_scene.h"
#include "flow_walk.h"
#include "step_three/ekyc_step_three_notifier.h"
#include "ui_driver.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

// Step 1 to the end of the ID card: the module on screen, the real reference backend on
// loopback, the simulated back camera filming a generated card.
TEST(CardSides, FromRegistrationThroughBothCardSidesTheBackendKeepsTheCropsTheApplicantFramed) {
  QTemporaryDir state;
  QTemporaryDir shots;
  ReferenceBackendProcess::Options backendOptions;
  backendOptions.stateDir = state.path();
  backendOptions.fixedOtp = QStringLiteral("135790");
  ReferenceBackendProcess backend(backendOptions);
  QString error;
  ASSERT_TRUE(backend.start(&error)) << error.toStdString();

  testing::UiDriver driver;
  ASSERT_TRUE(driver.start());
  ApiHelper::setBaseUrlOverride(backend.baseUrl());
  flow::WalkOptions options;
  options.screenshotDir = shots.path();
  options.idNumber = QStringLiteral("079203005555");
  options.phone = QStringLiteral("0912005555");
  options.otp = backendOptions.fixedOtp;
  options.stepTwoWay = flow::StepTwoWay::PhoneNumber;
  options.walkCards = true;
  const QString failure = flow::walkStepOneAndOtp(driver, options);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycStepThreeLivenessInstruction"));

  // The backend kept exactly what the module wrote last for each side, and it is the
  // card window's part of the frame.
  const QString ownFolder = driver.module().notifiers().get<EKycStepThreeNotifier>().pictureFolder().path();
  const QSize upright(720, 1280);
  for (const char* side : {"front", "back"}) {
    QString stored;
    QDirIterator it(state.path(), {QString::fromLatin1(side) + QStringLiteral(".jpg")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) stored = it.next();
    ASSERT_FALSE(stored.isEmpty()) << side;
    QFile kept(stored);
    QFile written(ownFolder + QStringLiteral("/") + QString::fromLatin1(side) + QStringLiteral(".jpg"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly) && written.open(QIODevice::ReadOnly)) << side;
    EXPECT_EQ(kept.readAll(), written.readAll()) << side;
    const auto scene = testing::cardScene(QStringLiteral("01_valid_front_CCCD"));
    EXPECT_EQ(QImage(stored).size(), scene->cardRect(upright).size()) << side;
  }
}

}  // namespace
}  // namespace ekyc
