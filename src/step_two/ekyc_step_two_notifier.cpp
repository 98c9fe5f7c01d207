#include "ekyc_step_two_notifier.h"

#include "../apis/api_error.h"
#include "../apis/api_helper.h"
#include "../apis/step_two_api.h"
#include "../app/host/event_helper.h"
#include "../app/log.h"
#include "../app/navigation/step_routing.h"
#include "../app/notifier_registry.h"
#include "../components/toast_helper.h"
#include "../step_one/ekyc_step_one_notifier.h"

#include <QPointer>

#include <array>
#include <stdexcept>

namespace ekyc {
namespace {

const QString kNumberInput = QStringLiteral("REGISTER_ESODEP_NUMBER_INPUT");
const QString kNumberInputInsAdj = QStringLiteral("REGISTER_ESODEP_NUMBER_INPUT_INS_ADJ");
const QString kAccountType = QStringLiteral("account_type");
const QString kAccountLength = QStringLiteral("account_length");

// The pair of events that tells the host which way the applicant took.
void sendNumberInputEvents(const QString& accountType, const QString& insAdjAccountType, const QString& length) {
  EventHelper::registerEvents(kNumberInput, {{kAccountType, accountType}, {kAccountLength, length}});
  EventHelper::registerEvents(kNumberInputInsAdj, {{kAccountType, insAdjAccountType}, {kAccountLength, length}});
}

// Logs why a call failed and tells the applicant. A status code other than 200 has had
// its message from the request layer already; a request that failed in transit, ran out
// of time or brought an unreadable reply gets the same message here.
void logFailure(const char* what, const std::exception& error) {
  appLog(QStringLiteral("STEP-TWO: ") + QString::fromLatin1(what) + QStringLiteral(" failed: ") +
         QString::fromUtf8(error.what()));
  if (requestLayerToldApplicant(error)) return;
  ToastHelper::showError(QString::fromUtf8(ApiHelper::kGenericError));
}

}  // namespace

EKycStepTwoNotifier::EKycStepTwoNotifier(NotifierRegistry& registry) : _registry(registry) {
  initTailNumberTypeDropDownButtonList();
}

void EKycStepTwoNotifier::setLastStep(const QString& code) {
  _lastStep = code;
  notifyListeners();
}

void EKycStepTwoNotifier::setSpecialNumberType(const QString& type) {
  _specialNumberType = type;
  notifyListeners();
}

void EKycStepTwoNotifier::setTailNumber(const QString& text) { _tailNumber = text; }

void EKycStepTwoNotifier::setSelectedTailNumberType(int index) {
  _selectedTailNumberType = index;
  notifyListeners();
}

void EKycStepTwoNotifier::setIsLoading(bool value) {
  _isLoading = value;
  notifyListeners();
}

void EKycStepTwoNotifier::setIsLoadingUnselectedAccount(bool value) {
  _isLoadingUnselectedAccount = value;
  notifyListeners();
}

void EKycStepTwoNotifier::setSelectingAccountNumber(const QString& text) {
  _selectingAccountNumber = text;
  notifyListeners();
}

void EKycStepTwoNotifier::setSelectedEKycStepTwoSelectButtonIndex(int index) {
  _selectedEKycStepTwoSelectButtonIndex = index;
  notifyListeners();
}

void EKycStepTwoNotifier::initTailNumberTypeDropDownButtonList() {
  _tailNumberTypes = {{0, QStringLiteral("3 đến 6 số"), QStringLiteral("3-6")},
                      {1, QStringLiteral("7 đến 9 số"), QStringLiteral("7-9")},
                      {2, QStringLiteral("10 đến 12 số"), QStringLiteral("10-12")},
                      {3, QStringLiteral("13 đến 15 số"), QStringLiteral("13-15")}};
}

int EKycStepTwoNotifier::getCurrentSelectedAccountLength() const {
  const int index = _selectedEKycStepTwoSelectButtonIndex;
  if (index < 0 || index >= static_cast<int>(_selectButtonModels.size())) return 0;
  bool ok = false;
  const int length = _selectButtonModels[static_cast<size_t>(index)].value.toInt(&ok);
  return ok ? length : 0;
}

void EKycStepTwoNotifier::clearSearchWhenSelectPhoneNumber() {
  _specialNumberType = QString::fromLatin1(kPhoneNumberType);
  _tailNumber.clear();
  _selectedTailNumberType = 0;
  _accountList.clear();
  _selectButtonModels.clear();
  _selectedEKycStepTwoSelectButtonIndex = 0;
  notifyListeners();
}

void EKycStepTwoNotifier::clearData() {
  _specialNumberType = QString::fromLatin1(kPhoneNumberType);
  _tailNumber.clear();
  _isLoading = false;
  _selectedTailNumberType = 0;
  _accountList.clear();
  _isLoadingUnselectedAccount = false;
  _selectedEKycStepTwoSelectButtonIndex = 0;
  _selectButtonModels.clear();
  _selectingAccountNumber.clear();
}

int EKycStepTwoNotifier::tailNumberTypeForLength(int length) {
  if (length >= 3 && length <= 6) return 0;
  if (length >= 7 && length <= 9) return 1;
  if (length >= 10 && length <= 12) return 2;
  if (length >= 13 && length <= 15) return 3;
  return 0;
}

QString EKycStepTwoNotifier::selectButtonTitle(int length) {
  if (length == 3) return QStringLiteral("TK 3 - 4 ký tự");
  return QStringLiteral("TK %1 ký tự").arg(length);
}

QString EKycStepTwoNotifier::phoneNumber() const { return _registry.get<EKycStepOneNotifier>().phoneNumber(); }

QCoro::Task<void> EKycStepTwoNotifier::searchSpecialAccount(ScreenContext context) {
  QPointer<EKycStepTwoNotifier> self(this);
  setIsLoading(true);
  _accountList.clear();
  _selectButtonModels.clear();
  notifyListeners();
  try {
    if (isPhoneNumberType()) {
      const SelectAccountResponseModel reply = co_await StepTwoApi::selectSpecialAccount(phoneNumber(), true);
      if (!self) co_return;
      if (reply.isSuccess() && context.isOnStack()) {
        sendNumberInputEvents(QStringLiteral("lucky_account"), QStringLiteral("Phonenumber"), QStringLiteral("10"));
        navigateStep(context);
      }
    } else {
      SearchSpecialAccountRequestModel request;
      const int range = _selectedTailNumberType;
      if (range >= 0 && range < static_cast<int>(_tailNumberTypes.size())) {
        request.range = _tailNumberTypes[static_cast<size_t>(range)].value;
      }
      request.suffix = _tailNumber;
      request.isPhone = false;
      const SearchSpecialAccountResponseModel reply = co_await StepTwoApi::searchSpecialAccount(request);
      if (!self) co_return;
      // Numbers found after the applicant turned to the phone number would be chosen as the phone.
      if (reply.isSuccess() && context.isOnStack() && !isPhoneNumberType()) {
        sendNumberInputEvents(QStringLiteral("lucky_account"), QStringLiteral("esodep"), request.range);
        takeSearchResult(reply);
      }
    }
  } catch (const std::exception& error) {
    logFailure("the account number search", error);
  }
  if (self) setIsLoading(false);
}

void EKycStepTwoNotifier::takeSearchResult(const SearchSpecialAccountResponseModel& reply) {
  const auto& data = reply.data;
  const std::array<const std::vector<DataItem>*, 10> groups{&data.vip3, &data.vip4, &data.vip5, &data.vip6,
                                                            &data.vip7, &data.vip8, &data.vip9, &data.vip10,
                                                            &data.vip11, &data.vip12};
  for (size_t group = 0; group < groups.size(); ++group) {
    const auto& items = *groups[group];
    if (items.empty()) continue;
    const int length = static_cast<int>(group) + 3;
    for (const DataItem& item : items) {
      EKycAccountListModel account;
      account.accountNumber = item.account;
      account.fee = item.onlineFeeAmount;
      account.feeOrigional = item.offlineFeeAmount;
      account.accountLength = length;
      _accountList.push_back(std::move(account));
    }
    EKycStepTwoSelectButtonModel button;
    button.index = static_cast<qint64>(_selectButtonModels.size());
    button.value = QString::number(length);
    button.title = selectButtonTitle(length);
    _selectButtonModels.push_back(std::move(button));
  }
  if (!_selectButtonModels.empty()) _selectedEKycStepTwoSelectButtonIndex = 0;
  notifyListeners();
}

QCoro::Task<void> EKycStepTwoNotifier::selectSpecialAccount(ScreenContext context, EKycAccountListModel account) {
  QPointer<EKycStepTwoNotifier> self(this);
  setSelectingAccountNumber(account.accountNumber);
  SelectAccountResponseModel reply;
  try {
    reply = co_await StepTwoApi::selectSpecialAccount(account.accountNumber, isPhoneNumberType());
  } catch (const std::exception& error) {
    logFailure("the account number choice", error);
    if (self) setSelectingAccountNumber(QString());
    co_return;
  }
  if (!self) co_return;
  setSelectingAccountNumber(QString());
  if (!reply.isSuccess() || !context.isOnStack()) co_return;
  // A fee that is not a number is not a free one.
  bool isNumber = false;
  const double fee = account.fee.toDouble(&isNumber);
  const bool isFree = isNumber && fee == 0;
  EventHelper::registerEvent(QStringLiteral("REGISTER_ESODEP_CHOOSE_ACCOUNT"), QStringLiteral("luckyaccount_paid"),
                             isFree ? QStringLiteral("no") : QStringLiteral("yes"));
  navigateStep(context);
}

QCoro::Task<void> EKycStepTwoNotifier::uselectedSpecialAccount(ScreenContext context) {
  QPointer<EKycStepTwoNotifier> self(this);
  setIsLoadingUnselectedAccount(true);
  StepTwoUnSelectSpecialAccountResponseModal reply;
  try {
    reply = co_await StepTwoApi::uselectedSpecialAccount();
  } catch (const std::exception& error) {
    logFailure("declining special numbers", error);
    if (self) setIsLoadingUnselectedAccount(false);
    co_return;
  }
  if (!self) co_return;
  setIsLoadingUnselectedAccount(false);
  if (!reply.isSuccess() || !context.isOnStack()) co_return;
  sendNumberInputEvents(QStringLiteral("normal_account"), QStringLiteral("normal_account"), QString());
  navigateStep(context);
}

void EKycStepTwoNotifier::navigateStep(ScreenContext context) {
  clearData();
  const auto target = routeFromStepTwo(_lastStep);
  if (target && context.isOnStack()) context.navigator->pushNamed(target->screen, target->arguments);
  // The step 2 screen, now covered, shows a fresh choice when the applicant comes back.
  notifyListeners();
}

QVariantList EKycStepTwoNotifier::tailNumberTypesList() const {
  QVariantList list;
  for (const auto& type : _tailNumberTypes) {
    list << QVariantMap{{QStringLiteral("index"), type.index}, {QStringLiteral("title"), type.title},
                        {QStringLiteral("value"), type.value}};
  }
  return list;
}

QVariantList EKycStepTwoNotifier::selectButtonModelList() const {
  QVariantList list;
  for (const auto& model : _selectButtonModels) list << model.toVariant();
  return list;
}

}  // namespace ekyc
