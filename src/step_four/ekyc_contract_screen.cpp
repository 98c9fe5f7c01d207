#include "ekyc_contract_screen.h"

#include "../apis/api_helper.h"
#include "../app/log.h"
#include "../app/navigation/navigator.h"
#include "../app/screen_routes.h"

namespace ekyc {

EKycContractState::EKycContractState(Navigator& navigator) : _navigator(&navigator) { loadBaseUrl(); }

QString EKycContractState::contractUrlOf(const QString& baseUrl, const QString& token) {
  return baseUrl + QStringLiteral("contract?token=") + token;
}

void EKycContractState::loadBaseUrl() {
  const QString baseUrl = ApiHelper::getUrl();
  const QString token = ApiHelper::getJWT();
  // Without either the box stays empty.
  if (baseUrl.isEmpty() || token.isEmpty()) {
    appLog(QStringLiteral("CONTRACT: no base address or no token; the contract is not shown"));
    return;
  }
  _contractUrl = contractUrlOf(baseUrl, token);
  _isLoadedContractUrl = true;
  emit contractUrlChanged();
}

void EKycContractState::agree() { ScreenContext::of(_navigator, this).close(); }

void EKycContractState::pageLoaded(bool succeeded, const QString& title) {
  appLog(succeeded ? QStringLiteral("CONTRACT: page loaded: ") + title : QStringLiteral("CONTRACT: the page did not load"));
}

Route makeContractRoute(Navigator& navigator) {
  Route route;
  route.name = QString::fromLatin1(route_name::kContract);
  route.source = QUrl(QStringLiteral("qrc:/ekyc/step_four/qml/EKycContract.qml"));
  route.screenState = new EKycContractState(navigator);
  return route;
}

}  // namespace ekyc
