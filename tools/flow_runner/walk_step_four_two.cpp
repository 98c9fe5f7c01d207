#include "walk_step_four_two.h"

#include "app/log.h"
#include "scroll_into_view.h"

#include <QDir>
#include <QQuickItem>

namespace ekyc::flow {
namespace {

class StepFourTwoWalk {
 public:
  StepFourTwoWalk(testing::UiDriver& driver, const WalkOptions& options, Shoot shoot = {})
      : _driver(driver), _options(options), _shootWith(std::move(shoot)) {}

  QString run() {
    if (!waitForTop("EKycStepFourPointTwo")) return QStringLiteral("step 4.2 did not open");
    if (!_driver.waitFor([&] { return !_driver.find(QStringLiteral("stepFourTwo.loader")); }, _options.stepTimeoutMs)) {
      return QStringLiteral("step 4.2 did not load");
    }
    shoot(QStringLiteral("step_four_two"));
    if (QString failure = fillIn(); !failure.isEmpty()) return failure;
    scroll(QStringLiteral("stepFourTwo.submit"));
    _driver.tap(QStringLiteral("stepFourTwo.submit"));
    if (!waitForTop("EKycStepFourConfirm")) return QStringLiteral("step 4.2 was not accepted (now on %1)").arg(top());
    shoot(QStringLiteral("terms"));
    if (QString failure = readContract(); !failure.isEmpty()) return failure;

    _driver.tap(QStringLiteral("stepFourConfirm.confirm"));
    if (!waitForTop("EKycOtp")) return QStringLiteral("the final OTP was not sent (now on %1)").arg(top());
    shoot(QStringLiteral("final_otp"));
    _driver.type(QStringLiteral("otp.box0"), _options.otp);
    _driver.tap(QStringLiteral("otp.confirm"));
    if (!waitForTop("EKycSuccess")) return QStringLiteral("the final OTP was not accepted (now on %1)").arg(top());
    shoot(QStringLiteral("success"));
    return successScreen();
  }

  // Per screen, as the walk loop drives them.
  QString servicesScreen() {
    if (QString failure = fillIn(); !failure.isEmpty()) return failure;
    tap(QStringLiteral("stepFourTwo.submit"));
    return {};
  }
  QString openContract() {
    return tapLink(_driver, QStringLiteral("stepFourConfirm.contract"), QStringLiteral("contract"))
               ? QString()
               : QStringLiteral("the contract link could not be tapped");
  }
  QString confirm() {
    _driver.tap(QStringLiteral("stepFourConfirm.confirm"));
    return {};
  }
  QString contractScreen() {
    if (QString failure = readLoadedContract(); !failure.isEmpty()) return failure;
    _driver.tap(QStringLiteral("contract.agree"));
    return {};
  }
  QString successScreen() {
    scroll(QStringLiteral("success.login"));
    shoot(QStringLiteral("success_bottom"));
    _driver.tap(QStringLiteral("success.login"));
    _driver.pump(200);
    appLog(QStringLiteral("FLOW: the finish record went to the host"));
    return {};
  }

 private:
  QString top() const { return _driver.navigator().topName(); }
  void shoot(const QString& name) {
    if (_shootWith) {
      _shootWith(name);
      return;
    }
    saveScreenshot(_driver, _options.screenshotDir, ++_shot, name);
  }
  void scroll(const QString& item) { testing::scrollIntoView(_driver, item); }
  bool waitForTop(const char* name) {
    return _driver.waitFor([&] { return top() == QLatin1String(name) && _driver.find(QLatin1String(name)); },
                           _options.stepTimeoutMs);
  }
  bool tap(const QString& item) {
    scroll(item);
    const bool tapped = _driver.tap(item);
    _driver.pump(50);
    return tapped;
  }
  void type(const QString& field, const QString& text) {
    scroll(field);
    _driver.type(field, text);
    _driver.tapOutside();
    _driver.pump(50);
  }

  QString choose(const QString& row, const QString& wanted) {
    tap(row + QStringLiteral(".box"));
    if (!waitForTop("EKycSearchableList")) return QStringLiteral("the chooser of %1 did not open").arg(row);
    _driver.pump(100);
    for (int index = 0; QQuickItem* text = _driver.find(QStringLiteral("searchableList.rowText%1").arg(index)); ++index) {
      if (text->property("text").toString() == wanted) {
        _driver.tapItem(_driver.find(QStringLiteral("searchableList.row%1").arg(index)));
        return waitForTop("EKycStepFourPointTwo") ? QString() : QStringLiteral("the chooser of %1 did not close").arg(row);
      }
    }
    _driver.tap(QStringLiteral("searchableList.back"));
    return QStringLiteral("the chooser of %1 did not list %2").arg(row, wanted);
  }

  QString fillIn() {
    tap(QStringLiteral("stepFourTwo.detail"));
    shoot(QStringLiteral("step_four_two_details"));
    tap(QStringLiteral("stepFourTwo.detail"));
    if (_driver.property(QStringLiteral("stepFourTwo.email.input"), "text").toString().isEmpty()) {
      type(QStringLiteral("stepFourTwo.email.input"), QStringLiteral("an.nguyen@example.vn"));
    }
    tap(QStringLiteral("stepFourTwo.primeCard.0"));
    if (!_driver.waitForItem(QStringLiteral("stepFourTwo.cards.1"))) return QStringLiteral("the cards on offer did not show");
    tap(QStringLiteral("stepFourTwo.cards.1"));
    shoot(QStringLiteral("step_four_two_cards"));
    tap(QStringLiteral("stepFourTwo.virtualCard.virtual.1"));
    type(QStringLiteral("stepFourTwo.virtualCard.answer.input"), QStringLiteral("Nguyễn Thị Lan"));
    if (QString failure = choose(QStringLiteral("stepFourTwo.branch.province"), QStringLiteral("Thành phố Hà Nội"));
        !failure.isEmpty()) {
      return failure;
    }
    if (QString failure = choose(QStringLiteral("stepFourTwo.branch.district"), QStringLiteral("Quận Ba Đình")); !failure.isEmpty()) {
      return failure;
    }
    if (QString failure = choose(QStringLiteral("stepFourTwo.branch.branch"), QStringLiteral("Chi nhánh Ba Đình")); !failure.isEmpty()) {
      return failure;
    }
    scroll(QStringLiteral("stepFourTwo.delivery.province"));
    shoot(QStringLiteral("step_four_two_delivery"));
    type(QStringLiteral("stepFourTwo.referrer.input"), QStringLiteral("12345"));
    _driver.pump(900);  // the lookup starts 700 ms after the field was left
    scroll(QStringLiteral("stepFourTwo.submit"));
    shoot(QStringLiteral("step_four_two_filled"));
    return {};
  }

  QString readContract() {
    if (QString failure = openContract(); !failure.isEmpty()) return failure;
    if (!waitForTop("EKycContract")) return QStringLiteral("the contract screen did not open");
    if (QString failure = readLoadedContract(); !failure.isEmpty()) return failure;
    _driver.tap(QStringLiteral("contract.agree"));
    return waitForTop("EKycStepFourConfirm") ? QString() : QStringLiteral("\"Đồng ý\" did not close the contract");
  }

  QString readLoadedContract() {
    const bool loaded = _driver.waitFor(
        [&] {
          QQuickItem* view = _driver.find(QStringLiteral("contract.webView"));
          return view && !view->property("loading").toBool() && !view->property("title").toString().isEmpty();
        },
        _options.stepTimeoutMs);
    if (!loaded) return QStringLiteral("the contract page did not load in the web view");
    _contractTitle = _driver.property(QStringLiteral("contract.webView"), "title").toString();
    appLog(QStringLiteral("FLOW: the contract page shows \"") + _contractTitle + QStringLiteral("\""));
    _driver.pump(800);  // the page paints after its load
    shoot(QStringLiteral("contract"));
    return {};
  }

  testing::UiDriver& _driver;
  const WalkOptions& _options;
  Shoot _shootWith;
  int _shot = 0;
  QString _contractTitle;
};

WalkOptions optionsOf(const WalkContext& context) {
  WalkOptions options;
  options.stepTimeoutMs = context.scenario.stepTimeoutMs;
  return options;
}

}  // namespace

QString walkStepFourPointTwoScreen(WalkContext& context) {
  const WalkOptions options = optionsOf(context);
  return StepFourTwoWalk(context.driver, options, context.shoot).servicesScreen();
}

QString walkStepFourConfirmScreen(WalkContext& context) {
  const WalkOptions options = optionsOf(context);
  StepFourTwoWalk walk(context.driver, options, context.shoot);
  // The first time the contract is read; back from it, the terms are confirmed.
  if (context.visit > 1) return walk.confirm();
  context.shoot(QStringLiteral("terms"));
  return walk.openContract();
}

QString walkContractScreen(WalkContext& context) {
  const WalkOptions options = optionsOf(context);
  return StepFourTwoWalk(context.driver, options, context.shoot).contractScreen();
}

QString finishOnSuccessScreen(WalkContext& context) {
  const WalkOptions options = optionsOf(context);
  return StepFourTwoWalk(context.driver, options, context.shoot).successScreen();
}

bool tapLink(testing::UiDriver& driver, const QString& paragraph, const QString& key) {
  QQuickItem* text = driver.find(paragraph);
  if (!text) return false;
  for (qreal y = 2; y < text->height(); y += 4) {
    for (qreal x = 2; x < text->width(); x += 4) {
      QString found;
      QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, found), Q_ARG(qreal, x), Q_ARG(qreal, y));
      if (found == key) return driver.tapAt(text->mapToScene(QPointF(x, y)));
    }
  }
  return false;
}

QString walkStepFourPointTwoToSuccessFrom(testing::UiDriver& driver, const WalkOptions& mainWalk) {
  WalkOptions options = mainWalk;
  options.screenshotDir = QDir(mainWalk.screenshotDir).filePath(QStringLiteral("step_four_two"));
  QDir(options.screenshotDir).removeRecursively();
  QDir().mkpath(options.screenshotDir);
  return walkStepFourPointTwoToSuccess(driver, options);
}

QString walkStepFourPointTwoToSuccess(testing::UiDriver& driver, const WalkOptions& options) {
  return StepFourTwoWalk(driver, options).run();
}

}  // namespace ekyc::flow
