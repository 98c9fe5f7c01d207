#include "walk_liveness.h"

#include "admin_control.h"
#include "apis/api_helper.h"
#include "app/log.h"
#include "app/platform/camera/camera_scene.h"
#include "step_three/ekyc_step_three_liveness.h"
#include "step_three/ekyc_step_three_liveness_notifier.h"
#include "walk_step_one.h"


namespace ekyc::flow {
namespace {

constexpr auto kInstruction = "EKycStepThreeLivenessInstruction";
constexpr auto kVideo = "EKycStepThreeLiveness";

EKycStepThreeLivenessNotifier& livenessNotifier(WalkContext& context) {
  return context.driver.module().notifiers().get<EKycStepThreeLivenessNotifier>();
}
int buttonState(WalkContext& context) { return livenessNotifier(context).captureButtonState(); }
bool onVideo(WalkContext& context) { return context.driver.navigator().topName() == QLatin1String(kVideo); }
EKycStepThreeLiveness* videoScreen(WalkContext& context) {
  return qobject_cast<EKycStepThreeLiveness*>(context.driver.navigator().topScreenState());
}

// On loopback the reference backend judges the video within milliseconds, before the
// processing state can be seen; a bank's liveness service takes a while. Its admin control
// holds the next verdict for a moment, as such a service would.
void holdTheVerdict(WalkContext& context) {
  if (!context.adminControl || !context.holdLivenessVerdict) return;
  const nlohmann::json rule{{"path", ApiHelper::kLivenessPath}, {"action", "delay"}, {"delayMs", 1500}, {"times", 1}};
  if (setBackendScenario(context.backendUrl, QByteArray::fromStdString(rule.dump()))) {
    context.recorder.recordNote(QStringLiteral("the backend holds the liveness verdict for 1.5 s"));
  }
}

}  // namespace

QString walkLivenessInstructionScreen(WalkContext& context) {
  testing::UiDriver& driver = context.driver;
  if (!context.scenario.faceScene.isEmpty()) {
    QString error;
    const auto scene = ImageFileScene::load({context.scenario.faceScene}, 30, &error);
    if (!scene) return QStringLiteral("the face scene cannot be read: ") + error;
    driver.cameraFacility().setScene(scene);
  }
  if (!driver.waitForItem(QStringLiteral("livenessInstruction.start"), context.scenario.stepTimeoutMs)) {
    return QStringLiteral("the liveness instruction shows no start button");
  }
  context.shoot(QStringLiteral("liveness_instruction"));
  if (!driver.tap(QStringLiteral("livenessInstruction.start"))) return QStringLiteral("the start button cannot be tapped");
  waitForTapToTakeEffect(context, [] { return false; });
  return {};
}

QString walkLivenessScreen(WalkContext& context) {
  testing::UiDriver& driver = context.driver;
  const int timeout = context.scenario.stepTimeoutMs;
  if (!driver.waitFor([&] { return !onVideo(context) || (videoScreen(context) && videoScreen(context)->isCameraReady()); },
                      timeout) || !onVideo(context)) {
    return QStringLiteral("the video screen's camera did not open");
  }
  // The first judged frame puts its guidance into the bubble.
  driver.waitFor([&] { return !livenessNotifier(context).livenessMessage().isEmpty(); }, timeout);
  context.shoot(QStringLiteral("liveness_guidance"));
  if (!driver.waitFor([&] { return buttonState(context) == EKycStepThreeLivenessNotifier::kReady; }, timeout)) {
    context.shoot(QStringLiteral("liveness_not_ready"));
    return QStringLiteral("the face was not judged usable (message \"%1\")").arg(livenessNotifier(context).livenessMessage());
  }
  context.shoot(QStringLiteral("liveness_record_enabled"));
  holdTheVerdict(context);
  driver.tap(QStringLiteral("liveness.record"));
  if (!driver.waitFor([&] { return buttonState(context) == EKycStepThreeLivenessNotifier::kRecording; })) {
    return QStringLiteral("the recording did not start");
  }
  appLog(QStringLiteral("FLOW: recording the liveness video"));
  // Midway through the countdown.
  driver.waitFor([&] { return !videoScreen(context) || videoScreen(context)->countdown() <= 4; }, timeout);
  context.shoot(QStringLiteral("liveness_recording"));
  if (!driver.waitFor([&] { return !onVideo(context) || buttonState(context) == EKycStepThreeLivenessNotifier::kProcessing; },
                      timeout)) {
    return QStringLiteral("the recording did not end");
  }
  if (onVideo(context) && buttonState(context) == EKycStepThreeLivenessNotifier::kProcessing) {
    context.shoot(QStringLiteral("liveness_processing"));
  }
  // The upload's answer: step 4.1 on top (its walk takes the landing), or the error dialog
  // the loop then reports.
  driver.waitFor([&] { return !onVideo(context); }, timeout);
  if (!onVideo(context)) appLog(QStringLiteral("FLOW: the liveness video led to ") + driver.navigator().topName());
  return {};
}

}  // namespace ekyc::flow

namespace ekyc::flow {

QString walkVideoErrorDialog(WalkContext& context) {
  return pressDialogButton(context, QStringLiteral("dialog_video_error"), QStringLiteral("the video screen says: "),
                           QStringLiteral("Thử lại"));
}

QString walkTooManyVideosDialog(WalkContext& context) {
  return pressDialogButton(context, QStringLiteral("dialog_too_many_videos"), QStringLiteral("the video screen says: "),
                           QStringLiteral("Đóng"));
}

}  // namespace ekyc::flow
