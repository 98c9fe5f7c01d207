#include "ekyc_step_four_confirm_screen.h"

#include "../app/build_config.h"
#include "../app/host/event_helper.h"
#include "../app/navigation/navigator.h"
#include "../app/notifier_registry.h"
#include "../app/screen_routes.h"
#include "../components/open_url.h"
#include "ekyc_step_four_notifier.h"

namespace ekyc {

EKycStepFourConfirmState::EKycStepFourConfirmState(EKycStepFourNotifier& notifier, Navigator& navigator)
    : _notifier(&notifier), _navigator(&navigator) {}

QObject* EKycStepFourConfirmState::notifierObject() const { return _notifier.data(); }

ScreenContext EKycStepFourConfirmState::context() const { return ScreenContext::of(_navigator, this); }

void EKycStepFourConfirmState::openUrl(const QString& url) {
  openUrlOrShowToast(QUrl(url), QString::fromUtf8(kCannotOpen));
}

void EKycStepFourConfirmState::openDocument(const QString& which) {
  if (which == QLatin1String("account")) openUrl(QString::fromUtf8(build_config::kTermsAccountUrl));
  if (which == QLatin1String("debitCard")) openUrl(QString::fromUtf8(build_config::kTermsDebitCardUrl));
  if (which == QLatin1String("eBanking")) openUrl(QString::fromUtf8(build_config::kTermsEBankingUrl));
}

void EKycStepFourConfirmState::openContract() {
  if (_navigator) _navigator->pushNamed(QString::fromLatin1(route_name::kContract));
}

void EKycStepFourConfirmState::confirm() {
  // Nothing has to be opened first; a request already under way is not started again.
  if (!_notifier || _notifier->isRegisteringOtp()) return;
  EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_TNC_SUCCESS"));
  _notifier->registerOTPFinalStep(context());
}

void EKycStepFourConfirmState::cancel() {
  EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_TNC_BACK"));
  context().close();
}

Route makeStepFourConfirmRoute(NotifierRegistry& notifiers, Navigator& navigator) {
  Route route;
  route.name = QString::fromLatin1(route_name::kStepFourConfirm);
  route.source = QUrl(QStringLiteral("qrc:/ekyc/step_four/qml/EKycStepFourConfirm.qml"));
  auto* state = new EKycStepFourConfirmState(notifiers.get<EKycStepFourNotifier>(), navigator);
  route.screenState = state;
  route.onBack = backRunning(state, &EKycStepFourConfirmState::cancel);  // as "Hủy", event included
  return route;
}

}  // namespace ekyc
