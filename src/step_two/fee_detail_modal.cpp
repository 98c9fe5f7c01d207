#include "fee_detail_modal.h"

#include "../app/navigation/screen_context.h"
#include "../app/notifier_registry.h"
#include "fee_detail_modal_notifier.h"

namespace ekyc {

FeeDetailModalState::FeeDetailModalState(FeeDetailModalNotifier& notifier, Navigator& navigator)
    : _notifier(&notifier), _navigator(&navigator) {
  notifier.initLstFeeDetailModel();
}

QObject* FeeDetailModalState::notifierObject() const { return _notifier.data(); }

void FeeDetailModalState::close() { ScreenContext::of(_navigator, this).close(); }

Route makeFeeDetailModalRoute(NotifierRegistry& notifiers, Navigator& navigator) {
  Route route;
  route.name = QStringLiteral("FeeDetailModal");
  route.source = QUrl(QStringLiteral("qrc:/ekyc/step_two/qml/FeeDetailModal.qml"));
  route.screenState = new FeeDetailModalState(notifiers.get<FeeDetailModalNotifier>(), navigator);
  route.seeThrough = true;  // a translucent layer over step 2
  return route;
}

}  // namespace ekyc
