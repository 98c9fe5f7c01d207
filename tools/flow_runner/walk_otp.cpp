#include "walk_otp.h"

#include "admin_control.h"
#include "ekyc_otp/ekyc_otp_notifier.h"
#include "otp_source.h"
#include "walk_step_one.h"

namespace ekyc::flow {

QString walkOtpScreen(WalkContext& context) {
  testing::UiDriver& driver = context.driver;
  const Scenario& scenario = context.scenario;
  auto& notifier = driver.module().notifiers().get<EKycOTPNotifier>();
  if (notifier.isLoading()) {
    context.shoot(QStringLiteral("otp_busy"));
    if (!driver.tap(QStringLiteral("otp.back"))) return QStringLiteral("no \"Quay lại\" on the OTP screen");
    return {};
  }
  context.shoot(QStringLiteral("otp"));

  if (scenario.resumeAt) {
    if (!context.adminControl) return QStringLiteral("resuming at a step needs the reference backend's admin control");
    if (!moveLead(context.backendUrl, scenario.idNumber, *scenario.resumeAt, scenario.resumeType)) {
      return QStringLiteral("the backend did not move the lead to %1").arg(*scenario.resumeAt);
    }
    context.recorder.recordNote(QStringLiteral("lead moved to step code \"%1\"").arg(*scenario.resumeAt));
  }

  QString error;
  const QString code = takeOtp(scenario.otp, &error);
  if (code.isEmpty()) return error;
  driver.type(QStringLiteral("otp.box0"), code);
  context.shoot(QStringLiteral("otp_filled"));
  if (!driver.tap(QStringLiteral("otp.confirm"))) return QStringLiteral("no \"Tiếp tục\" on the OTP screen");
  waitForTapToTakeEffect(context, [&] { return notifier.isLoading(); });
  return {};
}

}  // namespace ekyc::flow
