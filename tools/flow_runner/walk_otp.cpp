#include "walk_otp.h"

#include "admin_control.h"
#include "app/navigation/navigator.h"
#include "ekyc_otp/ekyc_otp_notifier.h"
#include "otp_source.h"
#include "walk_step_one.h"

namespace ekyc::flow {

namespace {

// The last final confirmation got no answer, or one without a "status": the account may be
// open although the module was not told.
bool finalAnswerLost(const RunRecorder& recorder) {
  const auto& requests = recorder.requests();
  for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
    if (!request->target.contains(QLatin1String("private/api/confirmOTP"))) continue;
    return request->status != 200 || (request->outcome != QLatin1String("SUCCESS") && request->outcome != QLatin1String("FAIL"));
  }
  return false;
}

}  // namespace

QString walkOtpScreen(WalkContext& context) {
  testing::UiDriver& driver = context.driver;
  const Scenario& scenario = context.scenario;
  auto& notifier = driver.module().notifiers().get<EKycOTPNotifier>();
  Navigator& navigator = driver.navigator();
  const bool registration = navigator.depth() >= 2 && navigator.nameAt(navigator.depth() - 2) == QLatin1String("EKycStepOne");
  // A confirmation that failed leaves "Tiếp tục" busy (at the end of step 4: free again); a
  // refused code leaves its digits in the boxes. At the end of step 4, after an answer that was
  // lost, the applicant sends the same code once more; otherwise they go back for a fresh code.
  const bool typedBefore = !driver.property(QStringLiteral("otp.box0"), "text").toString().isEmpty();
  if (typedBefore && !notifier.isLoading() && !registration && !context.finalCodeSentAgain &&
      finalAnswerLost(context.recorder)) {
    context.recorder.recordNote(QStringLiteral("the final confirmation's answer was lost; the same code again"));
    context.shoot(QStringLiteral("otp_again"));
    context.finalCodeSentAgain = true;
    if (!driver.tap(QStringLiteral("otp.confirm"))) return QStringLiteral("no \"Tiếp tục\" on the OTP screen");
    waitForTapToTakeEffect(context, [&] { return notifier.isLoading(); });
    return {};
  }
  if (notifier.isLoading() || typedBefore) {
    if (typedBefore && !notifier.isLoading()) context.recorder.recordNote(QStringLiteral("the code was not taken; back for a new one"));
    context.shoot(QStringLiteral("otp_busy"));
    if (!driver.tap(QStringLiteral("otp.back"))) return QStringLiteral("no \"Quay lại\" on the OTP screen");
    return {};
  }
  context.shoot(QStringLiteral("otp"));

  // Once, on the registration's OTP screen (step 1 below it): the final confirmation's OTP
  // screen, or a second registration, must not set the lead back.
  if (scenario.resumeAt && registration && !context.leadMoved) {
    if (!context.adminControl) return QStringLiteral("resuming at a step needs the reference backend's admin control");
    if (!moveLead(context.backendUrl, scenario.idNumber, *scenario.resumeAt, scenario.resumeType)) {
      return QStringLiteral("the backend did not move the lead to %1").arg(*scenario.resumeAt);
    }
    context.recorder.recordNote(QStringLiteral("lead moved to step code \"%1\"").arg(*scenario.resumeAt));
    context.leadMoved = true;
  }

  QString error;
  const QString code = takeOtp(scenario.otp, &error);
  if (code.isEmpty()) return error;
  driver.type(QStringLiteral("otp.box0"), code);
  context.finalCodeSentAgain = false;
  context.shoot(QStringLiteral("otp_filled"));
  if (!driver.tap(QStringLiteral("otp.confirm"))) return QStringLiteral("no \"Tiếp tục\" on the OTP screen");
  waitForTapToTakeEffect(context, [&] { return notifier.isLoading(); });
  return {};
}

}  // namespace ekyc::flow
