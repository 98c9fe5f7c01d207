#include "flow_walk.h"

#include "app/log.h"
#include "screen_walk.h"
#include "walk_step_three_cards.h"

#include <QDir>

namespace ekyc::flow {

QString screenshotPath(const QString& dir, int number, const QString& name) {
  return QDir(dir).filePath(QStringLiteral("%1_%2.png").arg(number, 2, 10, QLatin1Char('0')).arg(name));
}

bool saveScreenshot(testing::UiDriver& driver, const QString& dir, int number, const QString& name) {
  driver.pump(400);  // let images and transitions settle
  const QString path = screenshotPath(dir, number, name);
  const bool saved = driver.screenshot(path);
  appLog(saved ? QStringLiteral("FLOW: screenshot ") + path : QStringLiteral("FLOW: could not write ") + path);
  return saved;
}

QString walkStepOneAndOtp(testing::UiDriver& driver, const WalkOptions& options) {
  Scenario scenario;
  scenario.idNumber = options.idNumber;
  scenario.phone = options.phone;
  scenario.otp.kind = OtpSource::Kind::Fixed;
  scenario.otp.code = options.otp;
  scenario.stepTimeoutMs = options.stepTimeoutMs;
  RunRecorder recorder;
  recorder.watch(driver.navigator(), driver.window());
  int shot = 0;
  WalkContext context{driver, scenario, recorder, {}, {}};
  context.shoot = [&](const QString& name) { return saveScreenshot(driver, options.screenshotDir, ++shot, name); };
  const QString failure = walkScreens(context, [](const QString& top) {
    return top != QLatin1String("EKycStepOne") && top != QLatin1String("EKycOtp");
  });
  if (!failure.isEmpty()) return failure;
  const QString next = driver.navigator().topName();
  appLog(QStringLiteral("FLOW: the backend's step code led to ") + next);
  context.shoot(QStringLiteral("after_otp_") + next);
  if (next == QLatin1String("EKycStepTwo") && options.stepTwoWay) {
    const QString stepTwoFailure = walkStepTwo(driver, options, context.shoot);
    if (!stepTwoFailure.isEmpty()) return stepTwoFailure;
  }
  if (options.walkCards && driver.navigator().topName() == QLatin1String("EKycStepThree")) {
    return walkStepThreeCards(driver, options, context.shoot);
  }
  return {};
}

}  // namespace ekyc::flow
