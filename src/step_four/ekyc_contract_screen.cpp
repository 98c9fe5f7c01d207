#include "ekyc_contract_screen.h"

#include "../apis/api_helper.h"
#include "../apis/network_transport.h"
#include "../app/platform/web_view_trust.h"
#include "../app/log.h"
#include "../app/navigation/navigator.h"
#include "../app/screen_routes.h"

#include <QCoro/QCoroTask>
#include <QQuickItem>

namespace ekyc {
namespace {

// The page is shown only once its server passed the module's own TLS checks (the web view's
// trust store may hold other authorities, and knows no pins).
QCoro::Task<> showWhenTrusted(QPointer<EKycContractState> state, QString url) {
  const std::optional<QString> refusal = co_await checkServerTrust(url);
  if (!state) co_return;  // the screen is gone
  if (refusal) {
    appLog(QStringLiteral("CONTRACT: the backend's page is not trusted; the contract is not shown"));
    state->pageLoaded(false, QString());  // says so in the box, with "Thử lại"
    co_return;
  }
  state->showContract(url);
}

}  // namespace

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
  const QString url = contractUrlOf(baseUrl, token);
  if (QUrl(url).scheme() == QLatin1String("https")) {
    showWhenTrusted(this, url);
    return;
  }
  showContract(url);
}

void EKycContractState::showContract(const QString& url) {
  _contractUrl = url;
  _isLoadedContractUrl = true;
  _problem.clear();
  _canRetry = false;
  emit contractUrlChanged();
}

void EKycContractState::watchWebView(QQuickItem* webView) { followModuleTrust(webView); }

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
