#include "walk_step_four_two.h"

#include "app/log.h"
#include "picker_walk.h"
#include "scroll_into_view.h"
#include "step_four/ekyc_step_four_notifier.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>

namespace ekyc::flow {
namespace {

class StepFourTwoWalk {
 public:
  StepFourTwoWalk(testing::UiDriver& driver, const WalkOptions& options, Shoot shoot = {}, StepFourAnswers answers = {},
                  std::function<void(const QString&)> note = {})
      : _driver(driver),
        _options(options),
        _shootWith(std::move(shoot)),
        _answers(std::move(answers)),
        _pickers{driver, QStringLiteral("EKycStepFourPointTwo"), options.stepTimeoutMs, std::move(note)} {
    if (!_pickers.note) _pickers.note = [](const QString& text) { appLog(QStringLiteral("FLOW: ") + text); };
  }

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
    // The walk loop comes here once no request runs: a loader still shown means a load failed,
    // and so does a card list that stayed empty. The back icon leads to step 4.1, which leads
    // here again with fresh loads.
    const bool loaded = _driver.waitFor([&] { return !_driver.find(QStringLiteral("stepFourTwo.loader")); }, 1000);
    if (!loaded || (_answers.debitCard && notifier().cards().empty())) {
      shoot(QStringLiteral("step_four_two_not_loaded"));
      _pickers.note(loaded ? QStringLiteral("no card on offer (the card list did not load); back to step 4.1")
                           : QStringLiteral("the data did not load (the loader stays); back to step 4.1"));
      tap(QStringLiteral("stepFourTwo.back"));
      return {};
    }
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

  EKycStepFourNotifier& notifier() { return _driver.module().notifiers().get<EKycStepFourNotifier>(); }
  void retype(const QString& field, const QString& text) {
    scroll(field);
    if (_driver.property(field, "text").toString() == text) return;
    _pickers.clear(field);
    type(field, text);
  }

  // The card the answer names by its type code or its title, or the first on offer.
  QString chooseCard() {
    const auto& cards = notifier().cards();
    std::vector<Offered> offered;
    for (const EKycCard& card : cards) offered.push_back({card.title.value_or(QString()), card.cardType.value_or(QString())});
    QString replaced;
    const auto card = pickOffered(offered, _answers.cardType, QStringLiteral("the card"), &replaced);
    if (!replaced.isEmpty()) _pickers.note(replaced);
    if (!card) return QStringLiteral("no card on offer");
    if (cards.size() > 1) {
      std::size_t index = 0;
      while (index < offered.size() && offered[index].code != card->code) ++index;
      const QString block = QStringLiteral("stepFourTwo.cards.%1").arg(index);
      if (!_driver.waitForItem(block)) return QStringLiteral("the cards on offer did not show");
      tap(block);
    }
    shoot(QStringLiteral("step_four_two_cards"));
    return {};
  }

  QString fillIn() {
    tap(QStringLiteral("stepFourTwo.detail"));
    shoot(QStringLiteral("step_four_two_details"));
    tap(QStringLiteral("stepFourTwo.detail"));
    if (_driver.property(QStringLiteral("stepFourTwo.email.input"), "text").toString().isEmpty()) {
      type(QStringLiteral("stepFourTwo.email.input"), _answers.email);
    }
    if (!_answers.userName.isEmpty()) {
      if (notifier().shouldEnableUserNameRegisterIxo()) {
        retype(QStringLiteral("stepFourTwo.userName.input"), _answers.userName);
      } else {
        _pickers.note(QStringLiteral("the user name is the phone number here; \"%1\" not typed").arg(_answers.userName));
      }
    }
    tap(_answers.debitCard ? QStringLiteral("stepFourTwo.primeCard.0") : QStringLiteral("stepFourTwo.primeCard.1"));
    const std::vector<ProvinceInfos> branches = notifier().provinceInfosHasBrannch();
    if (_answers.debitCard) {
      if (QString failure = chooseCard(); !failure.isEmpty()) return failure;
      tap(_answers.virtualCard ? QStringLiteral("stepFourTwo.virtualCard.virtual.0") : QStringLiteral("stepFourTwo.virtualCard.virtual.1"));
      if (QString failure = chooseSecurityQuestion(); !failure.isEmpty()) return failure;
      retype(QStringLiteral("stepFourTwo.virtualCard.answer.input"), _answers.securityAnswer);
      const bool atBranch = _answers.delivery == QLatin1String("branch");
      tap(atBranch ? QStringLiteral("stepFourTwo.receiveAt.1") : QStringLiteral("stepFourTwo.receiveAt.0"));
      const AddressAnswer& to = _answers.deliveryAddress;
      if (!atBranch && !(to.province.isEmpty() && to.district.isEmpty() && to.ward.isEmpty() && to.street.isEmpty())) {
        if (QString failure = _pickers.address(QStringLiteral("stepFourTwo.delivery"), notifier().provinceInfos(), to);
            !failure.isEmpty()) {
          return failure;
        }
      }
    }
    if (QString failure = _pickers.branch(QStringLiteral("stepFourTwo.branch"), branches, _answers.branch); !failure.isEmpty()) {
      return failure;
    }
    if (_driver.find(QStringLiteral("stepFourTwo.delivery.province"))) {
      scroll(QStringLiteral("stepFourTwo.delivery.province"));
      shoot(QStringLiteral("step_four_two_delivery"));
    }
    retype(QStringLiteral("stepFourTwo.referrer.input"), _answers.referrer);
    _driver.pump(900);  // the lookup starts 700 ms after the field was left
    scroll(QStringLiteral("stepFourTwo.submit"));
    shoot(QStringLiteral("step_four_two_filled"));
    return {};
  }

  QString chooseSecurityQuestion() {
    const QString label = _answers.securityQuestion == QLatin1String("SQS") ? QStringLiteral("Tên trường tiểu học của chủ thẻ")
                                                                           : QStringLiteral("Họ và tên mẹ chủ thẻ");
    const QString question = QStringLiteral("stepFourTwo.virtualCard.question");
    if (_driver.property(question, "displayText").toString() == label) return {};
    tap(question);
    _driver.pump(300);
    QList<QQuickItem*> entries;
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
      if (item->isVisible() && item->property("text").toString() == label) entries << item;
      for (QQuickItem* child : item->childItems()) collect(child);
    };
    collect(_driver.window()->contentItem());
    if (entries.isEmpty()) return QStringLiteral("the security questions did not open");
    _driver.tapItem(entries.constLast());
    _driver.pump(300);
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
  StepFourAnswers _answers;
  PickerWalk _pickers;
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
  RunRecorder& recorder = context.recorder;
  const QString failure =
      StepFourTwoWalk(context.driver, options, context.shoot, context.scenario.stepFour, [&recorder](const QString& text) {
        recorder.recordNote(QStringLiteral("step 4.2: ") + text);
      }).servicesScreen();
  // Still on step 4.2 (a chooser that did not answer, a refused submit): the loop tries again.
  if (!failure.isEmpty() && topBelowToasts(context) == QLatin1String("EKycStepFourPointTwo")) {
    recorder.recordNote(QStringLiteral("step 4.2: ") + failure);
    return {};
  }
  return failure;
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
