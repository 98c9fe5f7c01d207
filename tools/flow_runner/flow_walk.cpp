#include "flow_walk.h"

#include "app/log.h"
#include "walk_step_three_cards.h"

#include <QDir>

namespace ekyc::flow {
namespace {

class Walk {
 public:
  Walk(testing::UiDriver& driver, const WalkOptions& options) : _driver(driver), _options(options) {}

  bool shoot(const QString& name) { return saveScreenshot(_driver, _options.screenshotDir, ++_shot, name); }
  bool waitForScreen(const QString& name) {
    return _driver.waitFor([&] { return _driver.navigator().topName() == name && _driver.find(name); },
                           _options.stepTimeoutMs);
  }

  QString run() {
    if (!waitForScreen(QStringLiteral("EKycStepOne"))) return QStringLiteral("step 1 did not open");
    shoot(QStringLiteral("step_one"));
    _driver.type(QStringLiteral("stepOne.phone.input"), _options.phone);
    _driver.type(QStringLiteral("stepOne.idNumber.input"), _options.idNumber);
    _driver.tapOutside();
    shoot(QStringLiteral("step_one_filled"));
    _driver.tap(QStringLiteral("stepOne.submit"));

    if (!waitForScreen(QStringLiteral("EKycOtp"))) {
      return QStringLiteral("the OTP screen did not open (now on %1)").arg(_driver.navigator().topName());
    }
    shoot(QStringLiteral("otp"));
    _driver.type(QStringLiteral("otp.box0"), _options.otp);
    shoot(QStringLiteral("otp_filled"));
    _driver.tap(QStringLiteral("otp.confirm"));

    const bool leftOtp = _driver.waitFor(
        [&] { return _driver.navigator().topName() != QLatin1String("EKycOtp") && _driver.navigator().topName() != QLatin1String("toast"); },
        _options.stepTimeoutMs);
    if (!leftOtp) return QStringLiteral("the OTP was not accepted (now on %1)").arg(_driver.navigator().topName());
    const QString next = _driver.navigator().topName();
    appLog(QStringLiteral("FLOW: the backend's step code led to ") + next);
    shoot(QStringLiteral("after_otp_") + next);
    const Shoot shooter = [this](const QString& name) { return shoot(name); };
    if (next == QLatin1String("EKycStepTwo") && _options.stepTwoWay) {
      const QString failure = walkStepTwo(_driver, _options, shooter);
      if (!failure.isEmpty()) return failure;
    }
    if (_options.walkCards && _driver.navigator().topName() == QLatin1String("EKycStepThree")) {
      return walkStepThreeCards(_driver, _options, shooter);
    }
    return {};
  }

 private:
  testing::UiDriver& _driver;
  const WalkOptions& _options;
  int _shot = 0;
};

}  // namespace

bool saveScreenshot(testing::UiDriver& driver, const QString& dir, int number, const QString& name) {
  driver.pump(400);  // let images and transitions settle
  const QString path = QDir(dir).filePath(QStringLiteral("%1_%2.png").arg(number, 2, 10, QLatin1Char('0')).arg(name));
  const bool saved = driver.screenshot(path);
  appLog(saved ? QStringLiteral("FLOW: screenshot ") + path : QStringLiteral("FLOW: could not write ") + path);
  return saved;
}

QString walkStepOneAndOtp(testing::UiDriver& driver, const WalkOptions& options) { return Walk(driver, options).run(); }

}  // namespace ekyc::flow
