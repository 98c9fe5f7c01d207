#include "walk_step_three_cards.h"

#include "app/log.h"
#include "card_scene.h"
#include "flow_walk.h"
#include "step_three/ekyc_step_three_camera_screen.h"
#include "step_three/ekyc_step_three_notifier.h"

namespace ekyc::flow {
namespace {

class CardWalk {
 public:
  CardWalk(testing::UiDriver& driver, const WalkOptions& options, const Shoot& shoot)
      : _driver(driver), _options(options), _shoot(shoot) {}

  QString run() {
    if (QString failure = loadScenes(); !failure.isEmpty()) return failure;
    if (!onScreen(QStringLiteral("EKycStepThree"))) return QStringLiteral("the step 3 introduction did not open");
    _shoot(QStringLiteral("step_three_intro"));
    film(_back);  // the applicant holds up the wrong side first
    _driver.tap(QStringLiteral("stepThree.start"));
    if (!cameraReady(QStringLiteral("EKycStepThreeFrontCamera"))) return QStringLiteral("the front camera did not open");
    _shoot(QStringLiteral("front_camera"));

    capture();
    const QString frontReview = QStringLiteral("EKycStepThreeFrontCameraReview");
    if (!_driver.waitFor([&] { return notifier().isCaptureFrontCameraError() || onTop(frontReview); }, _options.stepTimeoutMs)) {
      return QStringLiteral("the wrong side was neither refused nor taken");
    }
    if (onTop(frontReview)) {
      // The classifier took the back for a front (a photo of one's own): shown, then retaken.
      appLog(QStringLiteral("FLOW: the front camera took the back side"));
      _shoot(QStringLiteral("front_review_of_the_back_side"));
      _driver.tap(QStringLiteral("review.retake"));
      if (!cameraReady(QStringLiteral("EKycStepThreeFrontCamera"))) return QStringLiteral("\"Chụp lại\" did not reopen the camera");
    } else {
      appLog(QStringLiteral("FLOW: front camera says ") + notifier().captureFrontCameraErrorMessage());
      _shoot(QStringLiteral("front_camera_wrong_side"));
    }

    film(_front);
    if (!cameraReady(QStringLiteral("EKycStepThreeFrontCamera"), true)) return QStringLiteral("no new frame");
    QString failure = captureUntilReview(QStringLiteral("EKycStepThreeFrontCameraReview"));
    if (!failure.isEmpty()) return failure;
    _shoot(QStringLiteral("front_review"));

    _driver.tap(QStringLiteral("review.retake"));
    if (!cameraReady(QStringLiteral("EKycStepThreeFrontCamera"))) return QStringLiteral("\"Chụp lại\" did not reopen the camera");
    _shoot(QStringLiteral("front_camera_after_retake"));
    failure = captureUntilReview(QStringLiteral("EKycStepThreeFrontCameraReview"));
    if (!failure.isEmpty()) return failure;

    film(_back);
    _driver.tap(QStringLiteral("review.confirm"));
    if (!cameraReady(QStringLiteral("EKycStepThreeBackCamera"))) return QStringLiteral("the back camera did not open");
    _shoot(QStringLiteral("back_camera"));
    failure = captureUntilReview(QStringLiteral("EKycStepThreeBackCameraReview"));
    if (!failure.isEmpty()) return failure;
    _shoot(QStringLiteral("back_review"));

    _driver.tap(QStringLiteral("review.confirm"));
    _driver.waitFor([&] { return _driver.navigator().topName() != QLatin1String("EKycStepThreeBackCameraReview"); },
                    _options.stepTimeoutMs);
    const QString next = _driver.navigator().topName();
    appLog(QStringLiteral("FLOW: the card sides led to ") + next);
    _shoot(QStringLiteral("after_cards_") + next);
    return {};
  }

 private:
  EKycStepThreeNotifier& notifier() { return _driver.module().notifiers().get<EKycStepThreeNotifier>(); }
  EKycStepThreeCameraState* camera() { return qobject_cast<EKycStepThreeCameraState*>(_driver.navigator().topScreenState()); }
  void film(const std::shared_ptr<CameraScene>& scene) { _driver.cameraFacility().setScene(scene); }
  bool onTop(const QString& name) { return _driver.navigator().topName() == name && _driver.find(name); }
  // The card photos, each held in the card window as the applicant frames it.
  QString loadScenes() {
    const auto scene = [](const QString& path, const char* sample, QString* error) -> std::shared_ptr<CameraScene> {
      if (path.isEmpty()) return testing::cardScene(QString::fromLatin1(sample));
      QImage card(path);
      if (card.isNull()) {
        *error = QStringLiteral("the card scene cannot be read: ") + path;
        return nullptr;
      }
      return std::make_shared<testing::CardInWindowScene>(std::move(card), QSizeF(390, 844));
    };
    QString error;
    _front = scene(_options.cardFront, "01_valid_front_CCCD", &error);
    if (_front) _back = scene(_options.cardBack, "02_valid_back_CCCD", &error);
    return error;
  }
  bool onScreen(const QString& name) {
    return _driver.waitFor([&] { return _driver.navigator().topName() == name && _driver.find(name); },
                           _options.stepTimeoutMs);
  }
  // The camera open, the card model loaded and a frame in hand (a fresh one when asked:
  // the scene has just changed).
  bool cameraReady(const QString& screen, bool freshFrame = false) {
    if (!onScreen(screen)) return false;
    if (freshFrame) _driver.pump(300);
    return _driver.waitFor(
        [&] {
          auto* state = camera();
          return state && state->isCameraInitialized() && state->hasFrame() && state->cardValidation() &&
                 state->cardValidation()->cardLiveness().interpreter();
        },
        _options.stepTimeoutMs);
  }
  void capture() { _driver.tap(QStringLiteral("camera.captureArea")); }
  // On loopback the upload is over before a screenshot settles: the walk shows its answer.
  // A frame of the card held up before may still be the newest one on a busy machine: the
  // applicant taps again, as one would after a red message.
  QString captureUntilReview(const QString& review) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      capture();
      if (_driver.waitFor([&] { return _driver.navigator().topName() == review && _driver.find(review); },
                          _options.stepTimeoutMs / 5)) {
        return {};
      }
      const QString said = review.contains(QLatin1String("Front")) ? notifier().captureFrontCameraErrorMessage()
                                                                  : notifier().captureBackCameraErrorMessage();
      if (_options.note && !said.isEmpty()) _options.note(QStringLiteral("%1 says: %2").arg(_driver.navigator().topName(), said));
      _driver.pump(300);
    }
    return QStringLiteral("%1 did not open (now on %2, message \"%3\")")
        .arg(review, _driver.navigator().topName(),
             review.contains(QLatin1String("Front")) ? notifier().captureFrontCameraErrorMessage()
                                                      : notifier().captureBackCameraErrorMessage());
  }

  testing::UiDriver& _driver;
  const WalkOptions& _options;
  const Shoot& _shoot;
  std::shared_ptr<CameraScene> _front;
  std::shared_ptr<CameraScene> _back;
};

}  // namespace

QString walkStepThreeCards(testing::UiDriver& driver, const WalkOptions& options, const Shoot& shoot) {
  return CardWalk(driver, options, shoot).run();
}

QString walkStepThreeCardScreens(WalkContext& context) {
  WalkOptions options;
  options.stepTimeoutMs = context.scenario.stepTimeoutMs;
  options.cardFront = context.scenario.cardFrontScene;
  options.cardBack = context.scenario.cardBackScene;
  RunRecorder& recorder = context.recorder;
  options.note = [&recorder](const QString& text) { recorder.recordNote(text); };
  return walkStepThreeCards(context.driver, options, context.shoot);
}

}  // namespace ekyc::flow
