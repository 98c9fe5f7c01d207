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
  // Without either there is no page to show, and the box says so.
  if (baseUrl.isEmpty() || token.isEmpty()) {
    appLog(QStringLiteral("CONTRACT: no base address or no token; the contract is not shown"));
    _contractUrl.clear();
    _isLoadedContractUrl = false;
    _problem = QString::fromUtf8(token.isEmpty() ? kNoToken : kLoadFailed);
    _canRetry = !token.isEmpty();
    emit contractUrlChanged();
    return;
  }
  _contractUrl = contractUrlOf(baseUrl, token);
  _isLoadedContractUrl = true;
  _problem.clear();
  _canRetry = false;
  emit contractUrlChanged();
}

void EKycContractState::agree() { ScreenContext::of(_navigator, this).close(); }

void EKycContractState::pageLoaded(bool succeeded, const QString& title) {
  appLog(succeeded ? QStringLiteral("CONTRACT: page loaded: ") + title : QStringLiteral("CONTRACT: the page did not load"));
  if (succeeded) return;
  // The view goes; the message and "Thử lại" take its place (nothing is drawn over a
  // native web view).
  _isLoadedContractUrl = false;
  _problem = QString::fromUtf8(kLoadFailed);
  _canRetry = true;
  emit contractUrlChanged();
}

void EKycContractState::retry() { loadBaseUrl(); }

Route makeContractRoute(Navigator& navigator) {
  Route route;
  route.name = QString::fromLatin1(route_name::kContract);
  route.source = QUrl(QStringLiteral("qrc:/ekyc/step_four/qml/EKycContract.qml"));
  route.screenState = new EKycContractState(navigator);
  return route;
}

}  // namespace ekyc
