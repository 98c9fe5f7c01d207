#include "walk_step_one.h"

#include "step_one/ekyc_step_one_notifier.h"

namespace ekyc::flow {

bool waitForTapToTakeEffect(WalkContext& context, const std::function<bool()>& busy) {
  Navigator& navigator = context.driver.navigator();
  const int before = navigator.depth() > 0 ? navigator.idAt(navigator.depth() - 1) : -1;
  const std::size_t requestsBefore = context.recorder.requests().size();
  return context.driver.waitFor(
      [&] {
        const int top = navigator.depth() > 0 ? navigator.idAt(navigator.depth() - 1) : -1;
        return busy() || top != before || context.recorder.requests().size() != requestsBefore;
      },
      2000);
}

QString walkStepOneScreen(WalkContext& context) {
  testing::UiDriver& driver = context.driver;
  const Scenario& scenario = context.scenario;
  auto& notifier = driver.module().notifiers().get<EKycStepOneNotifier>();
  if (context.visit == 1) context.shoot(QStringLiteral("step_one"));

  if (notifier.phoneNumber() != scenario.phone) {
    if (!notifier.phoneNumber().isEmpty()) return QStringLiteral("step 1 holds another phone number");
    driver.type(QStringLiteral("stepOne.phone.input"), scenario.phone);
  }
  if (notifier.idNumber() != scenario.idNumber) {
    if (!notifier.idNumber().isEmpty()) return QStringLiteral("step 1 holds another ID number");
    driver.type(QStringLiteral("stepOne.idNumber.input"), scenario.idNumber);
  }
  driver.tapOutside();
  if (!notifier.phoneNumberError().isEmpty() || !notifier.idNumberError().isEmpty()) {
    context.shoot(QStringLiteral("step_one_refused"));
    return QStringLiteral("step 1 refused the input: %1 %2").arg(notifier.phoneNumberError(), notifier.idNumberError());
  }
  context.shoot(context.visit == 1 ? QStringLiteral("step_one_filled") : QStringLiteral("step_one_again"));
  if (!driver.tap(QStringLiteral("stepOne.submit"))) return QStringLiteral("no \"Tiếp tục\" on step 1");
  waitForTapToTakeEffect(context, [&] { return notifier.isLoading(); });
  return {};
}

}  // namespace ekyc::flow
