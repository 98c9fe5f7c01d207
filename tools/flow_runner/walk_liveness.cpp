#include "walk_liveness.h"

#include "apis/step_three_api.h"
#include "app/log.h"
#include "app/platform/camera/camera_scene.h"
#include "flow_walk.h"
#include "run_task.h"
#include "step_three/ekyc_step_three_liveness.h"
#include "step_three/ekyc_step_three_liveness_notifier.h"

#include <QImage>
#include <QTemporaryDir>

namespace ekyc::flow {
namespace {

class LivenessWalk {
 public:
  LivenessWalk(testing::UiDriver& driver, const WalkOptions& options, const Shoot& shoot)
      : _driver(driver), _options(options), _shoot(shoot) {}

  QString run() {
    if (const QString failure = uploadCardSides(); !failure.isEmpty()) return failure;
    QString error;
    const auto scene = ImageFileScene::load({_options.facePhoto}, 30, &error);
    if (!scene) return QStringLiteral("the face photo cannot be read: ") + error;
    _driver.cameraFacility().setScene(scene);

    _driver.navigator().pushNamed(QStringLiteral("EKycStepThreeLivenessInstruction"));
    if (!_driver.waitForItem(QStringLiteral("livenessInstruction.start"), _options.stepTimeoutMs)) {
      return QStringLiteral("the liveness instruction did not open");
    }
    _shoot(QStringLiteral("liveness_instruction"));
    _driver.tap(QStringLiteral("livenessInstruction.start"));
    if (!_driver.waitFor([&] { return screen() && screen()->isCameraReady(); }, _options.stepTimeoutMs)) {
      return QStringLiteral("the video screen's camera did not open");
    }
    _shoot(QStringLiteral("liveness_camera"));
    if (!_driver.waitFor([&] { return buttonState() == EKycStepThreeLivenessNotifier::kReady; }, _options.stepTimeoutMs)) {
      return QStringLiteral("the face was not judged usable (message \"%1\")").arg(notifier().livenessMessage());
    }
    _shoot(QStringLiteral("liveness_ready"));
    _driver.tap(QStringLiteral("liveness.record"));
    if (!_driver.waitFor([&] { return buttonState() == EKycStepThreeLivenessNotifier::kRecording; })) {
      return QStringLiteral("the recording did not start");
    }
    _driver.pump(3000);
    _shoot(QStringLiteral("liveness_recording"));
    if (!_driver.waitFor([&] { return buttonState() == EKycStepThreeLivenessNotifier::kProcessing ||
                                      _driver.navigator().topName() != QLatin1String("EKycStepThreeLiveness"); },
                         _options.stepTimeoutMs)) {
      return QStringLiteral("the recording did not end");
    }
    if (buttonState() == EKycStepThreeLivenessNotifier::kProcessing) _shoot(QStringLiteral("liveness_processing"));
    const bool landed = _driver.waitFor(
        [&] { return _driver.navigator().topName() == QLatin1String("EKycStepFourPointOne"); }, _options.stepTimeoutMs);
    if (!landed) return QStringLiteral("the video was not accepted (now on %1)").arg(_driver.navigator().topName());
    appLog(QStringLiteral("FLOW: the liveness video was accepted"));
    _shoot(QStringLiteral("after_liveness_EKycStepFourPointOne"));
    return {};
  }

 private:
  EKycStepThreeLivenessNotifier& notifier() {
    return _driver.module().notifiers().get<EKycStepThreeLivenessNotifier>();
  }
  int buttonState() { return notifier().captureButtonState(); }
  EKycStepThreeLiveness* screen() { return qobject_cast<EKycStepThreeLiveness*>(_driver.navigator().topScreenState()); }

  // The card screens are not part of this build yet: the two sides go up through the
  // module's own request layer, as those screens would send them.
  QString uploadCardSides() {
    QTemporaryDir dir;
    QImage card(856, 540, QImage::Format_RGB32);
    card.fill(QColor(0xE8, 0xEE, 0xF4));
    const QString path = dir.filePath(QStringLiteral("card.jpg"));
    if (!card.save(path, "JPEG")) return QStringLiteral("could not write a card picture");
    try {
      const auto front = testing::runTask(StepThreeApi::uploadFront(path));
      const auto back = testing::runTask(StepThreeApi::uploadBack(path));
      if (!front.isSuccess() || !back.isSuccess()) {
        return QStringLiteral("the card pictures were refused: %1 %2").arg(front.message, back.message);
      }
    } catch (const std::exception& e) {
      return QStringLiteral("the card pictures did not go up: ") + QString::fromUtf8(e.what());
    }
    appLog(QStringLiteral("FLOW: both card sides uploaded"));
    return {};
  }

  testing::UiDriver& _driver;
  const WalkOptions& _options;
  const Shoot& _shoot;
};

}  // namespace

QString walkLiveness(testing::UiDriver& driver, const WalkOptions& options, const Shoot& shoot) {
  return LivenessWalk(driver, options, shoot).run();
}

}  // namespace ekyc::flow
