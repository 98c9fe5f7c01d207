#include "toast_helper.h"

#include "../app/app_config.h"
#include "../app/app_func.h"
#include "../app/build_context.h"
#include "../app/log.h"
#include "../app/navigation/navigator.h"
#include "component_rules.h"

namespace ekyc {

void ToastHelper::show(const QString& message, bool error) {
  if (_observerForTest) _observerForTest(message, error);
  _isShowing = true;
  AppFunc::setTimeout(
      [] {
        if (!_isShowing) return;
        _isShowing = false;
        if (AppConfig::instance().hasBuildContext()) AppConfig::instance().getBuildContext().navigator().pop();
      },
      component_rules::kToastMilliseconds);

  if (!AppConfig::instance().hasBuildContext()) {
    appLog(QStringLiteral("TOAST: no screen to show it on: ") + message);
    return;
  }
  Route sheet;
  sheet.name = QStringLiteral("toast");
  sheet.kind = RouteKind::BottomSheet;
  sheet.source = QUrl(QStringLiteral("qrc:/ekyc/components/qml/EKycToast.qml"));
  sheet.properties = {{QStringLiteral("message"), message}, {QStringLiteral("error"), error}};
  sheet.onClosed = [] { _isShowing = false; };
  AppConfig::instance().getBuildContext().navigator().push(std::move(sheet));
}

}  // namespace ekyc
