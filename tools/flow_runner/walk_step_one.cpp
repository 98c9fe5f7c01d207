#include "walk_step_one.h"

#include "apis/step_one_api.h"
#include "app/log.h"
#include "step_one/ekyc_step_one_notifier.h"

#include <memory>

namespace ekyc::flow {
namespace {

struct Registration {
  bool done = false;
  QString outcome;
};

QCoro::Task<> registerWith(QString phone, QString pid, QString partnerCode, std::shared_ptr<Registration> registration) {
  try {
    const StepOneResponseModel reply = co_await StepOneApi::stepOneSubmit(phone, pid, partnerCode);
    registration->outcome = reply.status + QLatin1Char(' ') + reply.code;
  } catch (const std::exception& error) {
    registration->outcome = QString::fromUtf8(error.what());
  }
  registration->done = true;
}

// The applicant registered once before with another phone, through the module's own request
// layer (so the report lists it), as an earlier, interrupted application would have.
QString registerThePhoneOnRecord(WalkContext& context) {
  const Scenario& scenario = context.scenario;
  auto& notifier = context.driver.module().notifiers().get<EKycStepOneNotifier>();
  auto registration = std::make_shared<Registration>();
  QCoro::Task<> task = registerWith(scenario.phoneOnRecord, scenario.idNumber, notifier.partnerCode(), registration);
  if (!context.driver.waitFor([&] { return registration->done; }, scenario.stepTimeoutMs)) {
    return QStringLiteral("the registration with the phone on record got no answer");
  }
  context.recorder.recordNote(QStringLiteral("registered first with the phone on record %1: %2")
                                  .arg(scenario.phoneOnRecord, registration->outcome));
  appLog(QStringLiteral("FLOW: registered first with the phone on record: ") + registration->outcome);
  return {};
}

}  // namespace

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
  if (context.visit == 1 && !scenario.phoneOnRecord.isEmpty()) {
    if (QString failure = registerThePhoneOnRecord(context); !failure.isEmpty()) return failure;
  }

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

namespace ekyc::flow {

QString walkPhoneOnRecordDialog(WalkContext& context) {
  if (QString failure = pressDialogButton(context, QStringLiteral("dialog_phone_on_record"), QStringLiteral("step 1 asks: "),
                                          QStringLiteral("Sử dụng SĐT mới"));
      !failure.isEmpty()) {
    return failure;
  }
  const auto& notifier = context.driver.module().notifiers().get<EKycStepOneNotifier>();
  waitForTapToTakeEffect(context, [&] { return notifier.isLoading(); });
  return {};
}

}  // namespace ekyc::flow
