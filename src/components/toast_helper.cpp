/*
 * Shows a message as a bottom-sheet route and closes it by timer. Each call takes its own number,
 * which stays in _openToasts until the route's onClosed or the timer removes it, whichever comes
 * first.
 */
#include "toast_helper.h"

#include "../app/app_config.h"
#include "../app/app_func.h"
#include "../app/build_context.h"
#include "../app/log.h"
#include "../app/navigation/navigator.h"
#include "component_rules.h"

#include <QPointer>

namespace ekyc {

void ToastHelper::show(const QString& message, bool error) {
  if (_observerForTest) _observerForTest(message, error);
  const int toast = _nextToast++;
  _openToasts.insert(toast);

  // A QPointer, because the navigator may be destroyed before the timer fires. Without a build
  // context it stays null: the message is only logged, yet the toast counts as showing until the
  // timer removes its number.
  QPointer<Navigator> navigator;
  int routeId = 0;
  if (AppConfig::instance().hasBuildContext()) {
    navigator = &AppConfig::instance().getBuildContext().navigator();
    Route sheet;
    sheet.name = QStringLiteral("toast");
    sheet.kind = RouteKind::BottomSheet;
    sheet.source = QUrl(QStringLiteral("qrc:/ekyc/components/qml/EKycToast.qml"));
    sheet.properties = {{QStringLiteral("message"), message}, {QStringLiteral("error"), error}};
    sheet.onClosed = [toast] { _openToasts.remove(toast); };
    routeId = navigator->push(std::move(sheet));
  } else {
    appLog(QStringLiteral("TOAST: no screen to show it on: ") + message);
  }

  // Closes this toast wherever it stands now; one closed otherwise leaves nothing to do.
  AppFunc::setTimeout(
      [toast, navigator, routeId] {
        if (!_openToasts.remove(toast)) return;
        if (navigator) navigator->dismiss(routeId);
      },
      component_rules::kToastMilliseconds);
}

}  // namespace ekyc
