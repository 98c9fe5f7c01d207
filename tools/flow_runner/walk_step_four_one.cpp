#include "walk_step_four_one.h"

#include "app/log.h"
#include "scroll_into_view.h"
#include "step_four/ekyc_step_four_notifier.h"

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
  StepFourOneWalk(testing::UiDriver& driver, QString backendUrl, WalkOptions options, Shoot shoot = {})
      : _driver(driver), _backendUrl(std::move(backendUrl)), _options(std::move(options)), _shoot(std::move(shoot)) {
    if (!_shoot) {
      _shoot = [this](const QString& name) { return saveScreenshot(_driver, _options.screenshotDir, ++_shot, name); };
    }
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
    if (!_driver.waitFor([&] { return !_driver.find(QStringLiteral("stepFourOne.loader")); }, _options.stepTimeoutMs)) {
      return QStringLiteral("step 4.1 did not load");
    }
    if (fill) {
      shoot(QStringLiteral("step_four_one"));
      // A form the lead's earlier answers filled goes on as it stands.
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
  // Empties a field the way a thumb would: its whole text, key by key.
  void clearField(const QString& name) {
    QQuickItem* field = _driver.find(name);
    if (!field) return;
    _driver.tapItem(field);
    field = _driver.find(name);
    if (!field) return;
    field->forceActiveFocus();
    _driver.pressKey(Qt::Key_End);
    for (qsizetype n = field->property("text").toString().size(); n > 0; --n) _driver.pressKey(Qt::Key_Backspace);
  }

  QString registerAgain() {
    _driver.navigator().popUntilFirst();
    if (!waitForTop("EKycStepOne")) return QStringLiteral("step 1 did not come back");
    _driver.pump(100);
    clearField(QStringLiteral("stepOne.phone.input"));
    clearField(QStringLiteral("stepOne.idNumber.input"));
    _driver.tapOutside();
    WalkOptions registration = _options;
    registration.screenshotDir = QDir(_options.screenshotDir).filePath(QStringLiteral("registration_%1").arg(++_registrations));
    return walkStepOneAndOtp(_driver, registration);
  }

  // Picks in the chooser that this picker row opens, after an optional search.
  QString choose(const QString& row, const QString& query, const QString& wanted, const QString& shotName = {}) {
    scroll(row);
    _driver.tap(row + QStringLiteral(".box"));
    if (!waitForTop("EKycSearchableList")) return QStringLiteral("the chooser of %1 did not open").arg(row);
    _driver.pump(100);
    if (!query.isEmpty()) _driver.type(QStringLiteral("searchableList.search"), query);
    if (!shotName.isEmpty()) shoot(shotName);
    QQuickItem* entry = nullptr;
    for (int index = 0; QQuickItem* text = _driver.find(QStringLiteral("searchableList.rowText%1").arg(index)); ++index) {
      if (text->property("text").toString() == wanted) {
        entry = _driver.find(QStringLiteral("searchableList.row%1").arg(index));
        break;
      }
    }
    if (!entry) {
      _driver.tap(QStringLiteral("searchableList.back"));
      return QStringLiteral("the chooser of %1 did not list %2").arg(row, wanted);
    }
    _driver.tapItem(entry);
    if (!waitForTop("EKycStepFourPointOne")) return QStringLiteral("the chooser of %1 did not close").arg(row);
    _driver.pump(50);
    return {};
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

  QString fillIn() {
    scroll(QStringLiteral("stepFourOne.gender"));
    _driver.tap(QStringLiteral("stepFourOne.gender.0"));
    const QString permanent = QStringLiteral("stepFourOne.permanent");
    for (QString failure :
         {choose(permanent + QStringLiteral(".province"), QStringLiteral("ha noi"), QStringLiteral("Thành phố Hà Nội"),
                 QStringLiteral("chooser_search_ha_noi")),
          choose(permanent + QStringLiteral(".district"), {}, QStringLiteral("Quận Ba Đình")),
          choose(permanent + QStringLiteral(".ward"), {}, QStringLiteral("Phường Liễu Giai"))}) {
      if (!failure.isEmpty()) return failure;
    }
    scroll(permanent + QStringLiteral(".detail"));
    _driver.type(permanent + QStringLiteral(".detail"), QStringLiteral("Số 12 Liễu Giai"));
    _driver.tapOutside();

    scroll(QStringLiteral("stepFourOne.useSameAddress"));
    _driver.tap(QStringLiteral("stepFourOne.useSameAddress"));
    const QString current = QStringLiteral("stepFourOne.current");
    if (!_driver.waitForItem(current + QStringLiteral(".province"))) return QStringLiteral("the current address did not open");
    for (QString failure :
         {choose(current + QStringLiteral(".province"), QStringLiteral("chi minh"), QStringLiteral("Thành phố Hồ Chí Minh")),
          choose(current + QStringLiteral(".district"), {}, QStringLiteral("Quận 1")),
          choose(current + QStringLiteral(".ward"), {}, QStringLiteral("Phường Đa Kao"))}) {
      if (!failure.isEmpty()) return failure;
    }
    scroll(current + QStringLiteral(".detail"));
    _driver.type(current + QStringLiteral(".detail"), QStringLiteral("45 Lê Thánh Tôn"));
    _driver.tapOutside();

    if (QString failure = choosePurpose(); !failure.isEmpty()) return failure;
    scroll(QStringLiteral("stepFourOne.gender"));
    shoot(QStringLiteral("step_four_one_filled_top"));
    scroll(QStringLiteral("stepFourOne.purpose"));
    shoot(QStringLiteral("step_four_one_filled"));
    return {};
  }

  QString choosePurpose() {
    scroll(QStringLiteral("stepFourOne.purpose"));
    _driver.tap(QStringLiteral("stepFourOne.purpose"));
    _driver.pump(300);
    QList<QQuickItem*> entries;
    collectByText(_driver.window()->contentItem(), QStringLiteral("Nhận lương"), entries);
    if (entries.isEmpty()) return QStringLiteral("the purpose list did not open");
    _driver.tapItem(entries.constLast());
    _driver.pump(300);
    return {};
  }

  testing::UiDriver& _driver;
  QString _backendUrl;
  WalkOptions _options;
  Shoot _shoot;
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
  StepFourOneWalk walk(context.driver, context.backendUrl, options, context.shoot);
  const QString failure = walk.fillInAndSubmit(context.visit == 1, true);
  if (!failure.isEmpty() && context.driver.navigator().topName() == QLatin1String("EKycStepFourPointOne")) {
    context.recorder.recordNote(QStringLiteral("step 4.1: ") + failure);
    return {};
  }
  return failure;
}

}  // namespace ekyc::flow
