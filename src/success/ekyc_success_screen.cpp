#include "ekyc_success_screen.h"

#include "../apis/api_helper.h"
#include "../app/host/host_channels.h"
#include "../app/notifier_registry.h"
#include "../app/platform/operating_system.h"
#include "../app/platform/url_opener.h"
#include "../app/screen_routes.h"
#include "../components/toast_helper.h"
#include "../step_four/ekyc_step_four_notifier.h"
#include "success_route.h"

namespace ekyc {
namespace {

QVariantMap row(const char* label, const QString& value, const char* colour = "plain") {
  return {{QStringLiteral("label"), QString::fromUtf8(label)},
          {QStringLiteral("value"), value},
          {QStringLiteral("colour"), QString::fromLatin1(colour)}};
}

QVariantMap separator() { return {{QStringLiteral("separator"), true}}; }

}  // namespace

EKycSuccessState::EKycSuccessState(EKycStepFourNotifier& notifier, FinishResponseModel data)
    : _notifier(&notifier), _data(std::move(data)) {
  loadBaseUrl();
  logEventFrom41();
}

QVariantList EKycSuccessState::rows() const {
  const FinishResponseData& d = _data.data;
  QVariantList rows;
  rows << row("Họ và tên", d.fullName) << row("Số tài khoản", d.accountNumber);
  // The fee as the backend sends it.
  if (!d.fee.isEmpty()) rows << row("Phí mở tài khoản", d.fee + QStringLiteral(" VND"), "brand");
  if (!d.van.isEmpty()) rows << row("Số tài khoản thu phí", d.van);
  if (!d.timeOfHolding.isEmpty()) rows << row("Giao dịch cần thanh toán trước ", d.timeOfHolding, "red");
  rows << separator();
  if (!d.dovUserName.isEmpty()) rows << row("Tên đăng nhập ZabrelIXO", d.dovUserName);
  rows << row("Hạn mức giao dịch", QStringLiteral("100.000.000 VND/Tháng"));
  rows << row("Thẻ đăng ký", d.cardName.isEmpty() ? QStringLiteral("Không đăng ký") : d.cardName);
  rows << separator();
  if (!d.cardName.isEmpty() && !d.addressReceiveCard.isEmpty()) rows << row("Địa chỉ nhận thẻ", d.addressReceiveCard);
  if (!d.addressBranch.isEmpty() && d.addressBranch.toLower() != d.addressReceiveCard.toLower()) {
    rows << row("Chi nhánh giao dịch", d.addressBranch);
  }
  return rows;
}

void EKycSuccessState::loadBaseUrl() {
  _baseUrl = ApiHelper::getUrl();
  _isLoadedBaseUrl = true;
  emit baseUrlChanged();
}

void EKycSuccessState::logEventFrom41() {
  if (_notifier) _notifier->logEventEkycSuccess(_data.data.accountNumber, _data.data.accountNumberTransactionId);
}

void EKycSuccessState::openSupportLink() {
  const QUrl url(_baseUrl + QStringLiteral("tutorial"));
  UrlOpener* opener = UrlOpener::shared();
  if (!opener || !opener->canOpen(url)) {
    ToastHelper::show(QString::fromUtf8(kCannotOpenLink));
    return;
  }
  if (_isLoadedBaseUrl) opener->open(url);
}

void EKycSuccessState::successReturn() {
  // Not awaited; a host that does not answer changes nothing here.
  HostChannels::sendSuccess(_data.toJsonString());
}

Route makeSuccessRoute(NotifierRegistry& notifiers, const QVariantMap& arguments) {
  Route route;
  route.name = QString::fromLatin1(route_name::kSuccess);
  route.source = QUrl(QStringLiteral("qrc:/ekyc/success/qml/EKycSuccess.qml"));
  auto* state = new EKycSuccessState(notifiers.get<EKycStepFourNotifier>(), finishReplyFromArguments(arguments));
  route.screenState = state;
  // The end of the flow: the account is open, so there is no way back to the final OTP.
  // Android's back key does what the only button does (hands the record to the host, which
  // takes over from here); the iOS back gesture does nothing.
  route.onBack = [guard = QPointer<EKycSuccessState>(state)] {
    if (guard && currentOperatingSystem() != OperatingSystem::iOS) guard->successReturn();
  };
  return route;
}

}  // namespace ekyc
