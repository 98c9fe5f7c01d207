#include "screen_walk.h"

#include "app/log.h"
#include "app/navigation/navigator.h"
#include "components/toast_helper.h"
#include "walk_liveness.h"
#include "walk_otp.h"
#include "walk_step_one.h"
#include "walk_step_four_one.h"
#include "walk_step_three_cards.h"
#include "walk_step_four_two.h"
#include "walk_step_two.h"

#include <QElapsedTimer>

namespace ekyc::flow {
namespace {

constexpr int kSettleMs = 300;

bool topIsDrawn(WalkContext& context) {
  const QString top = context.driver.navigator().topName();
  return context.driver.find(QStringLiteral("route:") + top) != nullptr;
}

}  // namespace

const QHash<QString, ScreenWalk>& screenWalks() {
  static const QHash<QString, ScreenWalk> walks{
      {QStringLiteral("EKycStepOne"), walkStepOneScreen},
      {QStringLiteral("EKycOtp"), walkOtpScreen},
      {QStringLiteral("EKycStepTwo"), walkStepTwoScreen},
      {QStringLiteral("EKycStepThree"), walkStepThreeCardScreens},
      {QStringLiteral("EKycStepThreeLivenessInstruction"), walkLivenessInstructionScreen},
      {QStringLiteral("EKycStepThreeLiveness"), walkLivenessScreen},
      {QStringLiteral("EKycStepFourPointOne"), walkStepFourPointOneScreen},
      {QStringLiteral("EKycStepFourPointTwo"), walkStepFourPointTwoScreen},
      {QStringLiteral("EKycStepFourConfirm"), walkStepFourConfirmScreen},
      {QStringLiteral("EKycContract"), walkContractScreen},
      {QStringLiteral("alert_dialog_lead_02"), walkPhoneOnRecordDialog},
      {QStringLiteral("alert_dialog_video_error"), walkVideoErrorDialog},
      {QStringLiteral("alert_dialog_liveness"), walkTooManyVideosDialog},
  };
  return walks;
}

QString pressDialogButton(WalkContext& context, const QString& shotName, const QString& notePrefix, const QString& button) {
  context.shoot(shotName);
  context.recorder.recordNote(notePrefix + context.driver.property(QStringLiteral("alertDialog.line0"), "text").toString());
  if (!context.driver.tap(QStringLiteral("alertDialog.button:") + button)) {
    return QStringLiteral("the dialog %1 shows no \"%2\"").arg(context.driver.navigator().topName(), button);
  }
  context.driver.pump(100);
  return {};
}

QString topBelowToasts(WalkContext& context) {
  Navigator& navigator = context.driver.navigator();
  for (int i = navigator.depth() - 1; i >= 0; --i) {
    if (navigator.nameAt(i) != QLatin1String("toast")) return navigator.nameAt(i);
  }
  return {};
}

bool waitUntilSettled(WalkContext& context) {
  Navigator& navigator = context.driver.navigator();
  int lastTop = -1;
  QElapsedTimer sameFor;
  int shotToast = -1;
  return context.driver.waitFor(
      [&] {
        const int top = navigator.depth() > 0 ? navigator.idAt(navigator.depth() - 1) : -1;
        if (navigator.topName() == QLatin1String("toast") && top != shotToast && topIsDrawn(context)) {
          shotToast = top;
          context.shoot(QStringLiteral("toast"));
        }
        const bool quiet = context.recorder.requestsInFlight() == 0 && !ToastHelper::isShowing() && topIsDrawn(context);
        if (top != lastTop || !quiet) {
          lastTop = top;
          sameFor.start();
          return false;
        }
        return sameFor.elapsed() >= kSettleMs;
      },
      context.scenario.stepTimeoutMs);
}

QString walkScreens(WalkContext& context, const std::function<bool(const QString&)>& done) {
  Navigator& navigator = context.driver.navigator();
  QHash<QString, int> visits;
  const int maxVisits = 2 * (context.scenario.retries + 1);
  for (;;) {
    if (!waitUntilSettled(context)) {
      return QStringLiteral("the app did not settle on %1 (a request ran or a toast stayed for %2 ms)")
          .arg(navigator.topName())
          .arg(context.scenario.stepTimeoutMs);
    }
    const QString top = navigator.topName();
    if (done(top)) return {};
    if (navigator.topKind() == RouteKind::Dialog && !screenWalks().contains(top)) {
      context.shoot(QStringLiteral("dialog_") + top);
      return QStringLiteral("a dialog stands in the way (%1: %2)")
          .arg(top, context.driver.property(QStringLiteral("alertDialog.line0"), "text").toString());
    }
    const auto walk = screenWalks().constFind(top);
    if (walk == screenWalks().constEnd()) return QStringLiteral("no walk for the screen %1 in this build").arg(top);
    const int visit = ++visits[top];
    if (visit > maxVisits) return QStringLiteral("%1 did not lead on after %2 tries").arg(top).arg(visit - 1);
    context.visit = visit;
    if (visit > 1) {
      context.recorder.recordNote(QStringLiteral("%1 again (visit %2)").arg(top).arg(visit));
      appLog(QStringLiteral("FLOW: %1 again (visit %2)").arg(top).arg(visit));
    }
    const QString failure = (*walk)(context);
    if (!failure.isEmpty()) return failure;
  }
}

}  // namespace ekyc::flow
