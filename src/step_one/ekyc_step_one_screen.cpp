#include "ekyc_step_one_screen.h"

#include "../app/config_loader.h"
#include "../app/host/flow_exit.h"
#include "../app/navigation/screen_context.h"
#include "../app/notifier_registry.h"
#include "../app/screen_routes.h"
#include "ekyc_step_one_notifier.h"

#include <QCoroTask>

namespace ekyc {

EKycStepOneState::EKycStepOneState(EKycStepOneNotifier& notifier, Navigator& navigator,
                                   std::vector<CameraDescription> cameras)
    : _notifier(&notifier), _navigator(&navigator) {
  loadConfig();
  notifier.setCameras(std::move(cameras));
}

QObject* EKycStepOneState::notifierObject() const { return _notifier.data(); }

void EKycStepOneState::loadConfig() {
  // The load outlives nothing it touches: the screen and notifier are re-checked after it.
  [](QPointer<EKycStepOneState> self, QPointer<EKycStepOneNotifier> notifier) -> QCoro::Task<void> {
    if (!notifier) co_return;
    const bool answered = co_await getConfig(notifier);
    if (answered && self) {
      ++self->_buildRevision;
      emit self->rebuildRequested();
    }
  }(this, _notifier);
}

void EKycStepOneState::back() {
  // One question to the host at a time: taps while it is pending ask nothing more.
  if (_closeQuestionPending) return;
  _closeQuestionPending = true;
  [](QPointer<EKycStepOneState> self, QPointer<Navigator> navigator) -> QCoro::Task<void> {
    co_await leaveFlowFromStepOne(navigator);
    if (self) self->_closeQuestionPending = false;
  }(this, _navigator);
}

void EKycStepOneState::setPhoneNumber(const QString& text) {
  if (_notifier) _notifier->setPhoneNumber(text);
}

void EKycStepOneState::setIdNumber(const QString& text) {
  if (_notifier) _notifier->setIdNumber(text);
}

void EKycStepOneState::validatePhoneNumber() {
  // Leaving the field can happen while the fields are being made anew; judge it afterwards.
  QMetaObject::invokeMethod(
      this, [this] { if (_notifier) _notifier->validatePhoneNumber(); }, Qt::QueuedConnection);
}

void EKycStepOneState::submit() {
  if (_notifier && !_notifier->isLoading()) {
    _notifier->onSubmit(ScreenContext::of(_navigator, this));
  }
}

QString EKycStepOneState::phoneRemainder(const QString& text) const {
  return QStringLiteral("Còn lại %1/10 số").arg(10 - text.size());
}

Route makeStepOneRoute(NotifierRegistry& notifiers, Navigator& navigator, std::vector<CameraDescription> cameras) {
  Route route;
  route.name = QString::fromLatin1(route_name::kStepOne);
  route.source = QUrl(QStringLiteral("qrc:/ekyc/step_one/qml/EKycStepOne.qml"));
  auto* state = new EKycStepOneState(notifiers.get<EKycStepOneNotifier>(), navigator, std::move(cameras));
  route.screenState = state;
  // The system back leaves as the back icon does: on iOS only once the host agrees.
  route.onBack = backRunning(state, &EKycStepOneState::back);
  return route;
}

}  // namespace ekyc
