#include "walk_step_four_one.h"

#include "app/log.h"
#include "picker_walk.h"
#include "scroll_into_view.h"
#include "step_four/ekyc_step_four_notifier.h"
#include "step_four/step_four_purposes.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>

namespace ekyc::flow {
namespace {

void collectByText(QQuickItem* item, const QString& text, QList<QQuickItem*>& found) {
  if (!item) return;
  if (item->isVisible() && item->property("text").toString() == text) found << item;
  for (QQuickItem* child : item->childItems()) collectByText(child, text, found);
}

class StepFourOneWalk {
 public:
  StepFourOneWalk(testing::UiDriver& driver, QString backendUrl, WalkOptions options, Shoot shoot = {},
                  StepFourAnswers answers = {}, std::function<void(const QString&)> note = {})
      : _driver(driver),
        _backendUrl(std::move(backendUrl)),
        _options(std::move(options)),
        _shoot(std::move(shoot)),
        _answers(std::move(answers)),
        _pickers{driver, QStringLiteral("EKycStepFourPointOne"), _options.stepTimeoutMs, std::move(note)} {
    if (!_shoot) {
      _shoot = [this](const QString& name) { return saveScreenshot(_driver, _options.screenshotDir, ++_shot, name); };
    }
    if (!_pickers.note) _pickers.note = [](const QString& text) { appLog(QStringLiteral("FLOW: ") + text); };
  }

  QString run() {
    // A separate applicant: registered once so the backend knows it, then put at the end
    // of step 3, so its next registration resumes at step 4.1.
    if (QString failure = registerAgain(); !failure.isEmpty()) return failure;
    if (!moveLead(_backendUrl, _options.idNumber, QStringLiteral("3-3"))) {
      return QStringLiteral("the backend did not move the applicant to 3-3 (is --admin on?)");
    }
    if (QString failure = registerAgain(); !failure.isEmpty()) return failure;
    if (_driver.navigator().topName() != QLatin1String("EKycStepFourPointOne")) {
      return QStringLiteral("the resumed applicant landed on %1, not step 4.1").arg(_driver.navigator().topName());
    }
    return fillInAndSubmit(true, true);
  }

  // A lead that answered step 4.1 before comes back prefilled; one whose card was read
  // comes back with the card's gender and address but no purpose yet.
  bool formIsBlank() {
    auto& notifier = _driver.module().notifiers().get<EKycStepFourNotifier>();
    return !notifier.hasFourPointOneRequestModel() || notifier.fourPointOneRequestModel().gender.isEmpty();
  }
  bool purposeIsMissing() {
    auto& notifier = _driver.module().notifiers().get<EKycStepFourNotifier>();
    return !notifier.hasFourPointOneRequestModel() || notifier.fourPointOneRequestModel().uses.isEmpty();
  }

  // On step 4.1: waits for its loads, fills a blank form in (after an empty submit, when
  // asked) and
  // continues; ends on the next screen.
  QString fillInAndSubmit(bool fill, bool emptyFirst) {
    const auto loadFailed = [&] { return _driver.find(QStringLiteral("stepFourOne.retry")) != nullptr; };
    if (!_driver.waitFor([&] { return !_driver.find(QStringLiteral("stepFourOne.loader")) || loadFailed(); },
                         _options.stepTimeoutMs)) {
      return QStringLiteral("step 4.1 did not load");
    }
    if (loadFailed()) {
      // What the screen offers when a load failed: its message and "Thử lại".
      shoot(QStringLiteral("step_four_one_load_failed"));
      _pickers.note(QStringLiteral("the data did not load: \"%1\"; \"Thử lại\"")
                        .arg(_driver.property(QStringLiteral("stepFourOne.loadError"), "text").toString()));
      _driver.tap(QStringLiteral("stepFourOne.retry"));
      return {};
    }
    if (fill) {
      shoot(QStringLiteral("step_four_one"));
      // A form the lead's earlier answers filled goes on as it stands.
      if (formIsBlank() && notifier().provinceInfos().empty()) {
        // A province list refused (or empty) is not a failed load to the screen: its pickers
        // offer nothing. Back to step 1, whose registration leads here again with fresh lists.
        shoot(QStringLiteral("step_four_one_no_provinces"));
        _pickers.note(QStringLiteral("no province on offer; back to step 1 to load step 4.1 again"));
        _driver.navigator().popUntilFirst();
        return {};
      }
      if (formIsBlank()) {
        if (emptyFirst) {
          if (QString failure = emptySubmit(); !failure.isEmpty()) return failure;
        }
        if (QString failure = fillIn(); !failure.isEmpty()) return failure;
      } else if (purposeIsMissing()) {
        if (QString failure = choosePurpose(); !failure.isEmpty()) return failure;
        shoot(QStringLiteral("step_four_one_filled"));
      }
    }

    scroll(QStringLiteral("stepFourOne.submit"));
    _driver.tap(QStringLiteral("stepFourOne.submit"));
    const bool left = _driver.waitFor(
        [&] {
          const QString top = _driver.navigator().topName();
          return top != QLatin1String("EKycStepFourPointOne") && top != QLatin1String("toast");
        },
        _options.stepTimeoutMs);
    if (!left) return QStringLiteral("step 4.1 was not accepted (now on %1)").arg(_driver.navigator().topName());
    appLog(QStringLiteral("FLOW: step 4.1 led to ") + _driver.navigator().topName());
    shoot(QStringLiteral("after_step_four_one_") + _driver.navigator().topName());
    return {};
  }

 private:
  void shoot(const QString& name) { _shoot(name); }
  void scroll(const QString& item) { testing::scrollIntoView(_driver, item); }
  bool waitForTop(const char* name) {
    return _driver.waitFor([&] { return _driver.navigator().topName() == QLatin1String(name); }, _options.stepTimeoutMs);
  }
  void waitForToastsToGo() {
    _driver.waitFor([&] { return _driver.navigator().topName() != QLatin1String("toast"); }, _options.stepTimeoutMs);
  }
  QString registerAgain() {
    _driver.navigator().popUntilFirst();
    if (!waitForTop("EKycStepOne")) return QStringLiteral("step 1 did not come back");
    _driver.pump(100);
    _pickers.clear(QStringLiteral("stepOne.phone.input"));
    _pickers.clear(QStringLiteral("stepOne.idNumber.input"));
    _driver.tapOutside();
    WalkOptions registration = _options;
    registration.screenshotDir = QDir(_options.screenshotDir).filePath(QStringLiteral("registration_%1").arg(++_registrations));
    return walkStepOneAndOtp(_driver, registration);
  }

  QString emptySubmit() {
    // Leaving the street line empty shows its error; "Tiếp tục" then shows the gender's.
    scroll(QStringLiteral("stepFourOne.permanent.detail"));
    _driver.tap(QStringLiteral("stepFourOne.permanent.detail"));
    _driver.tapOutside();
    _driver.pump(50);
    scroll(QStringLiteral("stepFourOne.submit"));
    _driver.tap(QStringLiteral("stepFourOne.submit"));
    scroll(QStringLiteral("stepFourOne.gender"));
    if (!_driver.find(QStringLiteral("stepFourOne.genderError"))) return QStringLiteral("an empty submit showed no gender error");
    if (!_driver.find(QStringLiteral("stepFourOne.permanent.detailError"))) {
      return QStringLiteral("leaving the street line empty showed no error");
    }
    shoot(QStringLiteral("step_four_one_empty_submit"));
    waitForToastsToGo();
    return {};
  }

  EKycStepFourNotifier& notifier() { return _driver.module().notifiers().get<EKycStepFourNotifier>(); }

  QString fillIn() {
    scroll(QStringLiteral("stepFourOne.gender"));
    _driver.tap(_answers.gender == QLatin1String("female") ? QStringLiteral("stepFourOne.gender.1")
                                                           : QStringLiteral("stepFourOne.gender.0"));
    shoot(QStringLiteral("step_four_one_gender"));
    const std::vector<ProvinceInfos> tree = notifier().provinceInfos();
    if (QString failure = _pickers.address(QStringLiteral("stepFourOne.permanent"), tree, _answers.permanent); !failure.isEmpty()) {
      return failure;
    }
    // The check box says the current address is the permanent one; the answer decides.
    if (notifier().usePermantAddressAsCurrentAddress() == !_answers.sameAddress) {
      scroll(QStringLiteral("stepFourOne.useSameAddress"));
      _driver.tap(QStringLiteral("stepFourOne.useSameAddress"));
      _driver.pump(50);
    }
    if (!_answers.sameAddress) {
      const QString current = QStringLiteral("stepFourOne.current");
      if (!_driver.waitForItem(current + QStringLiteral(".province"))) return QStringLiteral("the current address did not open");
      if (QString failure = _pickers.address(current, tree, _answers.current); !failure.isEmpty()) return failure;
    }

    if (QString failure = choosePurpose(); !failure.isEmpty()) return failure;
    scroll(QStringLiteral("stepFourOne.gender"));
    shoot(QStringLiteral("step_four_one_filled_top"));
    scroll(QStringLiteral("stepFourOne.purpose"));
    shoot(QStringLiteral("step_four_one_filled"));
    return {};
  }

  QString choosePurpose() {
    QString label;
    for (const AccountPurpose& purpose : kAccountPurposes) {
      if (_answers.purpose == QLatin1String(purpose.code)) label = QString::fromUtf8(purpose.label);
    }
    scroll(QStringLiteral("stepFourOne.purpose"));
    _driver.tap(QStringLiteral("stepFourOne.purpose"));
    _driver.pump(300);
    QList<QQuickItem*> entries;
    collectByText(_driver.window()->contentItem(), label, entries);
    if (entries.isEmpty()) return QStringLiteral("the purpose list did not open");
    _driver.tapItem(entries.constLast());
    _driver.pump(300);
    return {};
  }

  testing::UiDriver& _driver;
  QString _backendUrl;
  WalkOptions _options;
  Shoot _shoot;
  StepFourAnswers _answers;
  PickerWalk _pickers;
  int _shot = 0;
  int _registrations = 0;
};

}  // namespace

QString walkStepFourPointOne(testing::UiDriver& driver, const QString& backendUrl, WalkOptions options) {
  return StepFourOneWalk(driver, backendUrl, std::move(options)).run();
}


}  // namespace ekyc::flow

namespace ekyc::flow {

QString walkStepFourPointOneScreen(WalkContext& context) {
  WalkOptions options;
  options.stepTimeoutMs = context.scenario.stepTimeoutMs;
  RunRecorder& recorder = context.recorder;
  StepFourOneWalk walk(context.driver, context.backendUrl, options, context.shoot, context.scenario.stepFour,
                       [&recorder](const QString& text) { recorder.recordNote(QStringLiteral("step 4.1: ") + text); });
  // A form left blank (a first visit, a reload after a failed load) is filled in; one that
  // holds its answers (a refused submit) is sent again as it stands.
  const QString failure = walk.fillInAndSubmit(true, context.visit == 1);
  if (!failure.isEmpty() && topBelowToasts(context) == QLatin1String("EKycStepFourPointOne")) {
    context.recorder.recordNote(QStringLiteral("step 4.1: ") + failure);
    return {};
  }
  return failure;
}

}  // namespace ekyc::flow
