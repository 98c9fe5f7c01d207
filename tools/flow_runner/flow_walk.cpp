#include "flow_walk.h"

#include "app/log.h"
#include "screen_walk.h"

#include <QDir>

namespace ekyc::flow {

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
  context.shoot = [&](const QString& name) {
    driver.pump(400);  // let images and transitions settle
    const QString path = QDir(options.screenshotDir).filePath(QStringLiteral("%1_%2.png").arg(++shot, 2, 10, QLatin1Char('0')).arg(name));
    return driver.screenshot(path);
  };
  const QString failure = walkScreens(context, [](const QString& top) {
    return top != QLatin1String("EKycStepOne") && top != QLatin1String("EKycOtp");
  });
  if (!failure.isEmpty()) return failure;
  const QString next = driver.navigator().topName();
  appLog(QStringLiteral("FLOW: the backend's step code led to ") + next);
  context.shoot(QStringLiteral("after_otp_") + next);
  if (next == QLatin1String("EKycStepTwo") && options.stepTwoWay) return walkStepTwo(driver, options, context.shoot);
  return {};
}

}  // namespace ekyc::flow
