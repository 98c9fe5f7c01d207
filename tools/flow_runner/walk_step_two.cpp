#include "walk_step_two.h"

#include "app/log.h"
#include "flow_walk.h"
#include "picker_walk.h"
#include "scroll_into_view.h"
#include "step_two/ekyc_step_two_notifier.h"

namespace ekyc::flow {
namespace {

class StepTwoWalk {
 public:
  StepTwoWalk(testing::UiDriver& driver, const WalkOptions& options, const Shoot& shoot)
      : _driver(driver), _options(options), _shoot(shoot) {}

  QString run() {
    const QString failure = _options.stepTwoWay == StepTwoWay::PhoneNumber ? takePhoneNumber()
                            : _options.stepTwoWay == StepTwoWay::Ordinary  ? declineSpecialNumbers()
                                                                           : searchAndChoose();
    if (!failure.isEmpty()) return failure;
    if (!leftStepTwo()) return QStringLiteral("step 2 did not go on (now on %1)").arg(_driver.navigator().topName());
    const QString next = _driver.navigator().topName();
    appLog(QStringLiteral("FLOW: step 2 led to ") + next);
    _shoot(QStringLiteral("after_step_two_") + next);
    return {};
  }

 private:
  EKycStepTwoNotifier& notifier() { return _driver.module().notifiers().get<EKycStepTwoNotifier>(); }
  bool tap(const QString& objectName) { return testing::tapInView(_driver, objectName); }
  // Brings the whole table of numbers on screen once its rows are laid out.
  void showAccounts() {
    _driver.pump(50);
    testing::scrollIntoView(_driver, QStringLiteral("stepTwo.accounts"));
  }
  bool leftStepTwo() {
    return _driver.waitFor(
        [&] {
          const QString top = _driver.navigator().topName();
          return top != QLatin1String("EKycStepTwo") && top != QLatin1String("toast") &&
                 _driver.find(QStringLiteral("route:") + top);
        },
        _options.stepTimeoutMs);
  }

  QString takePhoneNumber() {
    if (!tap(QStringLiteral("stepTwo.submit"))) return QStringLiteral("no \"Tiếp tục\" on step 2");
    return {};
  }

  QString declineSpecialNumbers() {
    _shoot(QStringLiteral("step_two_ordinary_number"));
    if (!tap(QStringLiteral("stepTwo.decline"))) return QStringLiteral("no \"Tôi không muốn sử dụng số đẹp\" on step 2");
    return {};
  }

  QString searchAndChoose() {
    testing::scrollIntoView(_driver, QStringLiteral("stepTwo.tail"));
    clearTextField(_driver, QStringLiteral("stepTwo.tail"));  // digits typed on an earlier try
    _driver.type(QStringLiteral("stepTwo.tail"), _options.tailNumber);
    _driver.tapOutside();
    const int range = notifier().selectedTailNumberType();
    const QString rangeCode = notifier().tailNumberTypes().at(static_cast<size_t>(range)).value;
    if (rangeCode != _options.tailRange) {
      return QStringLiteral("the digits chose the range %1, not %2").arg(rangeCode, _options.tailRange);
    }
    _shoot(QStringLiteral("step_two_tail_") + _options.tailNumber);

    tap(QStringLiteral("stepTwo.submit"));
    const bool answered = _driver.waitFor([&] { return !notifier().isLoading(); }, _options.stepTimeoutMs);
    if (!answered || notifier().selectButtonModels().empty()) return QStringLiteral("the search found nothing");
    showAccounts();
    _shoot(QStringLiteral("step_two_found"));

    // Every other length tab, then back to the first.
    const auto groups = notifier().selectButtonModels();
    for (size_t group = 1; group < groups.size(); ++group) {
      tap(QStringLiteral("stepTwo.tab:") + groups[group].title);
      showAccounts();
      _shoot(QStringLiteral("step_two_tab_%1").arg(groups[group].value));
    }

    tap(QStringLiteral("stepTwo.feeDetails"));
    if (!_driver.waitForItem(QStringLiteral("feeDetail.row3"))) return QStringLiteral("the fee table did not open");
    _shoot(QStringLiteral("fee_table"));
    tap(QStringLiteral("feeDetail.close"));
    if (!_driver.waitFor([&] { return _driver.navigator().topName() == QLatin1String("EKycStepTwo"); })) {
      return QStringLiteral("the fee table did not close");
    }

    // A free number, on its own tab.
    const EKycAccountListModel* free = nullptr;
    for (const auto& account : notifier().accountList()) {
      if (account.fee == QLatin1String("0")) {
        free = &account;
        break;
      }
    }
    if (!free) return QStringLiteral("no free number among the results");
    const QString number = free->accountNumber;
    for (const auto& group : groups) {
      if (group.value == QString::number(free->accountLength)) tap(QStringLiteral("stepTwo.tab:") + group.title);
    }
    showAccounts();
    _shoot(QStringLiteral("step_two_free_") + number);
    appLog(QStringLiteral("FLOW: choosing the free number ") + number);
    if (!tap(QStringLiteral("stepTwo.account:%1.select").arg(number))) return QStringLiteral("no \"Chọn\" for ") + number;
    return {};
  }

  testing::UiDriver& _driver;
  const WalkOptions& _options;
  const Shoot& _shoot;
};

}  // namespace

QString walkStepTwo(testing::UiDriver& driver, const WalkOptions& options, const Shoot& shoot) {
  return StepTwoWalk(driver, options, shoot).run();
}

}  // namespace ekyc::flow

namespace ekyc::flow {

QString walkStepTwoScreen(WalkContext& context) {
  const Scenario& scenario = context.scenario;
  if (scenario.accountNumberWay.isEmpty()) return QStringLiteral("the scenario settles no account number");
  WalkOptions options;
  options.stepTimeoutMs = scenario.stepTimeoutMs;
  options.stepTwoWay = scenario.accountNumberWay == QLatin1String("tail")       ? StepTwoWay::TailSearch
                       : scenario.accountNumberWay == QLatin1String("ordinary") ? StepTwoWay::Ordinary
                                                                                : StepTwoWay::PhoneNumber;
  options.tailNumber = scenario.tailNumber;
  options.tailRange = scenario.tailRange;
  if (context.visit == 1) context.shoot(QStringLiteral("step_two"));
  const QString failure = walkStepTwo(context.driver, options, context.shoot);
  // Still on step 2 (a refused choice, a failed request): the loop comes back and tries again.
  if (!failure.isEmpty() && topBelowToasts(context) == QLatin1String("EKycStepTwo")) {
    context.recorder.recordNote(QStringLiteral("step 2: ") + failure);
    return {};
  }
  return failure;
}

}  // namespace ekyc::flow
