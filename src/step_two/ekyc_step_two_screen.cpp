#include "ekyc_step_two_screen.h"

#include "../app/notifier_registry.h"
#include "../app/screen_routes.h"
#include "../components/money_format.h"
#include "../step_one/ekyc_step_one_notifier.h"
#include "ekyc_step_two_notifier.h"
#include "fee_detail_modal.h"

namespace ekyc {

EKycStepTwoState::EKycStepTwoState(NotifierRegistry& notifiers, Navigator& navigator, const QString& lastStep)
    : _notifier(&notifiers.get<EKycStepTwoNotifier>()),
      _stepOne(&notifiers.get<EKycStepOneNotifier>()),
      _navigator(&navigator),
      _notifiers(notifiers) {
  _notifier->setLastStep(lastStep);
  _notifier->initTailNumberTypeDropDownButtonList();
  connect(_notifier, &ChangeNotifier::changed, this, &EKycStepTwoState::viewChanged);
}

QObject* EKycStepTwoState::notifierObject() const { return _notifier.data(); }

QString EKycStepTwoState::phoneNumber() const { return _stepOne ? _stepOne->phoneNumber() : QString(); }

QVariantList EKycStepTwoState::shownAccounts() const {
  QVariantList rows;
  if (!_notifier) return rows;
  const int length = _notifier->getCurrentSelectedAccountLength();
  const QString& selecting = _notifier->selectingAccountNumber();
  for (const auto& account : _notifier->accountList()) {
    if (account.accountLength != length) continue;
    const bool isFree = account.fee == QLatin1String("0");
    rows << QVariantMap{{QStringLiteral("accountNumber"), account.accountNumber},
                        {QStringLiteral("isFree"), isFree},
                        {QStringLiteral("feeText"), isFree ? QStringLiteral("Miễn phí") : moneyText(account.fee)},
                        {QStringLiteral("feeOrigionalText"), moneyText(account.feeOrigional)},
                        {QStringLiteral("isEnable"), selecting.isEmpty()},
                        {QStringLiteral("isLoading"), !selecting.isEmpty() && selecting == account.accountNumber}};
  }
  return rows;
}

bool EKycStepTwoState::hasAccounts() const { return _notifier && !_notifier->accountList().empty(); }

QString EKycStepTwoState::actionText() const {
  return _notifier && !_notifier->isPhoneNumberType() ? QStringLiteral("Tìm kiếm") : QStringLiteral("Tiếp tục");
}

void EKycStepTwoState::back() { context().close(); }

void EKycStepTwoState::openFeeTable() {
  if (_navigator) _navigator->push(makeFeeDetailModalRoute(_notifiers, *_navigator));
}

void EKycStepTwoState::choosePhoneNumber() {
  if (!_notifier) return;
  _notifier->setSpecialNumberType(QString::fromLatin1(EKycStepTwoNotifier::kPhoneNumberType));
  _notifier->clearSearchWhenSelectPhoneNumber();
}

void EKycStepTwoState::chooseTailNumber() {
  if (_notifier) _notifier->setSpecialNumberType(QString::fromLatin1(EKycStepTwoNotifier::kTailNumberType));
}

void EKycStepTwoState::tailNumberEdited(const QString& text) {
  if (!_notifier) return;
  _notifier->setTailNumber(text);
  _notifier->setSelectedTailNumberType(EKycStepTwoNotifier::tailNumberTypeForLength(static_cast<int>(text.size())));
}

void EKycStepTwoState::tailFieldFocusChanged(bool focused) {
  if (focused) chooseTailNumber();
}

void EKycStepTwoState::rangeChosen(const QVariant& index) {
  if (_notifier && index.isValid() && !index.isNull()) _notifier->setSelectedTailNumberType(index.toInt());
}

void EKycStepTwoState::submit() {
  if (_notifier && !_notifier->isLoading()) _notifier->searchSpecialAccount(context());
}

void EKycStepTwoState::selectTab(int index) {
  if (_notifier) _notifier->setSelectedEKycStepTwoSelectButtonIndex(index);
}

void EKycStepTwoState::selectAccount(const QString& accountNumber) {
  if (!_notifier || !_notifier->selectingAccountNumber().isEmpty()) return;
  for (const auto& account : _notifier->accountList()) {
    if (account.accountNumber == accountNumber) {
      _notifier->selectSpecialAccount(context(), account);
      return;
    }
  }
}

void EKycStepTwoState::declineSpecialNumbers() {
  if (_notifier && !_notifier->isLoadingUnselectedAccount()) _notifier->uselectedSpecialAccount(context());
}

Route makeStepTwoRoute(NotifierRegistry& notifiers, Navigator& navigator, const QVariantMap& arguments) {
  Route route;
  route.name = QString::fromLatin1(route_name::kStepTwo);
  route.source = QUrl(QStringLiteral("qrc:/ekyc/step_two/qml/EKycStepTwo.qml"));
  route.screenState =
      new EKycStepTwoState(notifiers, navigator, arguments.value(QStringLiteral("lastStep")).toString());
  return route;
}

}  // namespace ekyc
