#include "ekyc_step_four_notifier.h"

#include "../apis/step_four_api.h"
#include "../app/host/event_helper.h"
#include "../app/log.h"
#include "../app/notifier_registry.h"
#include "../app/screen_routes.h"
#include "../components/alert_dialog.h"
#include "../components/toast_helper.h"
#include "../ekyc_otp/ekyc_otp_screen.h"
#include "../step_one/ekyc_step_one_notifier.h"
#include "step_four_purposes.h"

#include <QPointer>
#include <QRegularExpression>

#include <stdexcept>

namespace ekyc {
namespace {

template <class T>
T& loaded(std::optional<T>& value, const char* what) {
  if (!value) throw std::logic_error(std::string("EKycStepFourNotifier: ") + what + " read before it was loaded");
  return *value;
}

void logFailure(const char* what, const std::exception& error) {
  appLog(QString::fromLatin1("STEP-FOUR: ") + QString::fromLatin1(what) + QStringLiteral(" failed: ") +
         QString::fromUtf8(error.what()));
}

QString yesNo(bool value) { return value ? QStringLiteral("Yes") : QStringLiteral("No"); }

// Three records of one kind: `base` as it was, `mine` after local changes, `theirs` as it is
// now elsewhere. Every member changed in `mine` keeps its value; the others take `theirs`.
template <class Record>
Record keepChanges(const Record& base, const Record& mine, const Record& theirs) {
  const json_fields::Json before = base.toJson();
  const json_fields::Json changed = mine.toJson();
  json_fields::Json merged = theirs.toJson();
  for (auto it = merged.begin(); it != merged.end(); ++it) {
    const auto own = changed.find(it.key());
    if (own == changed.end()) continue;
    const auto old = before.find(it.key());
    if (old == before.end() || *old != *own) it.value() = *own;
  }
  return Record::fromJson(merged);
}

}  // namespace

EKycStepFourNotifier::EKycStepFourNotifier(NotifierRegistry& registry) : _registry(registry) {}

LeadInfoResponseModel& EKycStepFourNotifier::leadInfoResponseModel() {
  return loaded(_leadInfoResponseModel, "leadInfoResponseModel");
}
LeadInfoResponseModel41& EKycStepFourNotifier::leadInfoResponseModel41() {
  return loaded(_leadInfoResponseModel41, "leadInfoResponseModel41");
}
const std::vector<ProvinceInfos>& EKycStepFourNotifier::provinceInfos() const {
  if (!_provinceInfos) throw std::logic_error("EKycStepFourNotifier: provinceInfos read before it was loaded");
  return *_provinceInfos;
}
const std::vector<ProvinceInfos>& EKycStepFourNotifier::provinceInfosHasBrannch() const {
  if (!_provinceInfosHasBrannch) {
    throw std::logic_error("EKycStepFourNotifier: provinceInfosHasBrannch read before it was loaded");
  }
  return *_provinceInfosHasBrannch;
}
FourPointOneRequestModel& EKycStepFourNotifier::fourPointOneRequestModel() {
  return loaded(_fourPointOneRequestModel, "fourPointOneRequestModel");
}
FourPointTwoRequestModel& EKycStepFourNotifier::fourPointTwoRequestModel() {
  return loaded(_fourPointTwoRequestModel, "fourPointTwoRequestModel");
}

int EKycStepFourNotifier::usesIndexOf(const QString& code) {
  for (size_t index = 0; index < kAccountPurposes.size(); ++index) {
    if (code == QLatin1String(kAccountPurposes[index].code)) return static_cast<int>(index);
  }
  return 0;
}

QCoro::Task<void> EKycStepFourNotifier::loadProvinceTrees() {
  QPointer<EKycStepFourNotifier> self(this);
  ProvinceResponseModel plain = co_await StepFourApi::getProvinceNotHasBranch();
  if (!self) co_return;
  _provinceInfos = std::move(plain.data.provinceInfos);
  ProvinceResponseModel withBranches = co_await StepFourApi::getProvinceHasBranch();
  if (!self) co_return;
  _provinceInfosHasBrannch = std::move(withBranches.data.provinceInfos);
}

FourPointOneRequestModel EKycStepFourNotifier::fourPointOneRequestFrom(const LeadInfoData41& d) {
  FourPointOneRequestModel request;
  request.gender = d.gender;
  request.isUSCitizen = false;  // always asked afresh
  request.residentialProvince = d.residentialProvince;
  request.residentialProvinceCode = d.residentialProvinceCode;
  request.residentialDistrict = d.residentialDistrict;
  request.residentialDistrictCode = d.residentialDistrictCode;
  request.residentialWard = d.residentialWard;
  request.residentialWardCode = d.residentialWardCode;
  request.residentialAddress = d.residentialAddress;
  request.isUseCurAddress = d.isUseCurAddress;
  request.currentProvince = d.currentProvince;
  request.currentDistrict = d.currentDistrict;
  request.currentWard = d.currentWard;
  request.currentProvinceCode = d.currentProvinceCode;
  request.currentDistrictCode = d.currentDistrictCode;
  request.currentWardCode = d.currentWardCode;
  request.currentAddress = d.currentAddress;
  request.uses = d.uses;  // stays empty until the applicant picks a purpose
  return request;
}

QCoro::Task<bool> EKycStepFourNotifier::loadLeadInfo41() {
  QPointer<EKycStepFourNotifier> self(this);
  _isLoadedFourPointOne = false;
  // What the applicant made on the lead loaded before, against that lead as it came.
  struct Entries {
    LeadInfoData41 base;
    LeadInfoData41 lead;
    FourPointOneRequestModel request;
    int usesIndex;
    bool usePermanent;
  };
  std::optional<Entries> entries;
  if (_loadedLead41 && _leadInfoResponseModel41 && _fourPointOneRequestModel) {
    entries = Entries{*_loadedLead41, _leadInfoResponseModel41->data, *_fourPointOneRequestModel, _selectedUsesIndex,
                      _usePermantAddressAsCurrentAddress};
  }
  try {
    LeadInfoResponseModel41 lead = co_await StepFourApi::getLeadInfo41();
    if (!self) co_return false;
    const LeadInfoData41 fresh = lead.data;
    _selectedUsesIndex = usesIndexOf(fresh.uses);
    _usePermantAddressAsCurrentAddress = fresh.isUseCurAddress;
    FourPointOneRequestModel request = fourPointOneRequestFrom(fresh);
    if (entries) {
      // A reload (the return from the background) never discards an entry: what the
      // applicant changed stays, the rest comes from the backend as it stands now.
      const Entries& e = *entries;
      lead.data = keepChanges(e.base, e.lead, fresh);
      request = keepChanges(fourPointOneRequestFrom(e.base), e.request, request);
      if (e.usesIndex != usesIndexOf(e.base.uses)) _selectedUsesIndex = e.usesIndex;
      if (e.usePermanent != e.base.isUseCurAddress) _usePermantAddressAsCurrentAddress = e.usePermanent;
    }
    _loadedLead41 = fresh;
    _leadInfoResponseModel41 = std::move(lead);
    _fourPointOneRequestModel = std::move(request);

    co_await loadProvinceTrees();
    if (!self) co_return false;
  } catch (const std::exception& error) {
    logFailure("loading the step 4.1 lead", error);
    co_return false;
  }
  _isLoadedFourPointOne = true;
  notifyListeners();
  co_return true;
}

QCoro::Task<bool> EKycStepFourNotifier::loadLeadInfo42() {
  QPointer<EKycStepFourNotifier> self(this);
  _isLoadedFourPointTwo = false;
  try {
    LeadInfoResponseModel lead = co_await StepFourApi::getLeadInfo42();
    if (!self) co_return false;
    const LeadInfoData& d = lead.data;
    const QString referrer = d.daoCode == QLatin1String(kReferrerWithoutPerson) ? d.introducer : d.daoCode;
    const bool permanent = d.isUseCurAddress;
    FourPointTwoRequestModel request;
    request.answerQuestion = d.answerQuestion;
    request.cardRegister = d.cardRegister;
    request.daoCode = referrer;
    request.email = d.email;
    request.emailRegisterIxo = d.emailRegisterIxo;
    request.isReceiveAtHome = d.isReceiveAtHome;
    request.isRegisterCard = d.isRegisterCard.value_or(false);
    request.isRegisterCardVirtual = d.isRegisterCardVirtual.value_or(false);
    request.receiveAtHomeDetail = permanent ? d.residentialAddress : d.currentAddress;
    request.receiveAtHomeDistrict = permanent ? d.residentialDistrict : d.currentDistrict;
    request.receiveAtHomeDistrictCode = permanent ? d.residentialDistrictCode : d.currentDistrictCode;
    request.receiveAtHomeProvince = permanent ? d.residentialProvince : d.currentProvince;
    request.receiveAtHomeProvinceCode = permanent ? d.residentialProvinceCode : d.currentProvinceCode;
    request.receiveAtHomeWards = permanent ? d.residentialWard : d.currentWard;
    request.receiveAtHomeWardsCode = permanent ? d.residentialWardCode : d.currentWardCode;
    request.receiveCardBranchCode = d.receiveCardBranchCode;
    request.secretQuestion = d.secretQuestion;
    request.userNameRegisterIxo = d.isXRMUserNamelExist ? d.userNameRegisterIxo : d.phone;
    request.receiveCardBranchAddress = d.receiveCardBranchAddress;
    request.receiveCardBranchProvince = d.receiveCardBranchProvince;
    request.receiveCardBranchProvinceCode = d.receiveCardBranchProvinceCode;
    request.receiveCardBranchDistrict = d.receiveCardBranchDistrict;
    request.receiveCardBranchDistrictCode = d.receiveCardBranchDistrictCode;
    request.receiveCardBranchName = d.receiveCardBranchName;
    const bool userNameEditable = d.isXRMUserNamelExist;
    const auto answer = [](const std::optional<bool>& value) { return value ? (*value ? 0 : 1) : -1; };
    const int primeCard = answer(d.isRegisterCard);
    const int virtualCard = answer(d.isRegisterCardVirtual);
    _leadInfoResponseModel = std::move(lead);
    _fourPointTwoRequestModel = std::move(request);
    setShouldEnableUserNameRegisterIxo(userNameEditable);
    _daoNumber = referrer;
    _openPrimeCard = primeCard;
    _openVirtualCard = virtualCard;

    co_await loadProvinceTrees();
    if (!self) co_return false;
  } catch (const std::exception& error) {
    logFailure("loading the step 4.2 lead", error);
    co_return false;
  }
  _isLoadedFourPointTwo = true;
  getDAO();
  co_return true;
}

QCoro::Task<void> EKycStepFourNotifier::getListCards() {
  QPointer<EKycStepFourNotifier> self(this);
  try {
    CardInfoResponseModel reply = co_await StepFourApi::getListCards();
    if (!self) co_return;
    _cards = std::move(reply.data.lstCard);
    if (_fourPointTwoRequestModel && !_cards.empty()) {
      _fourPointTwoRequestModel->cardRegister = _cards.front().cardType.value_or(QString());
      notifyListeners();
    }
  } catch (const std::exception& error) {
    logFailure("loading the cards", error);
  }
}

QCoro::Task<void> EKycStepFourNotifier::getDAO() {
  QPointer<EKycStepFourNotifier> self(this);
  _errorDao.clear();
  _daoName.clear();
  notifyListeners();
  const QString code = _daoNumber;
  try {
    if (code.size() >= 4 && code.size() <= 6) {
      const DAOResponseModel reply = co_await StepFourApi::getDAO(code);
      if (!self) co_return;
      _daoName = reply.data.name;
      if (_daoName.isEmpty()) _errorDao = QString::fromUtf8(kDaoUnknown);
    }
  } catch (const std::exception& error) {
    logFailure("the referrer lookup", error);
    co_return;
  }
  // The number as it stands now: the applicant may have typed on during the lookup.
  if (_fourPointTwoRequestModel) _fourPointTwoRequestModel->daoCode = _daoNumber;
  notifyListeners();
}

bool EKycStepFourNotifier::isEmailValid(const QString& text) {
  // Anchored at the start only. In the class, "+-/" is a range that also admits the comma.
  static const QRegularExpression pattern(
      QStringLiteral("^[a-zA-Z0-9.a-zA-Z0-9.!#$%&'*+-/=?^_`{|}~]+@[a-zA-Z0-9]+\\.[a-zA-Z]+"));
  return pattern.match(text).hasMatch();
}

void EKycStepFourNotifier::validateEmail() {
  const QString email = _fourPointTwoRequestModel ? _fourPointTwoRequestModel->email : QString();
  if (email.isEmpty()) {
    _errorEmail = QString::fromUtf8(kEmailEmpty);
  } else if (!isEmailValid(email)) {
    _errorEmail = QString::fromUtf8(kEmailInvalid);
  } else {
    _errorEmail.clear();
  }
  notifyListeners();
}

bool EKycStepFourNotifier::validateUsernameIXO() {
  static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9@_.-]{6,50}$"));
  const QString userName = _fourPointTwoRequestModel ? _fourPointTwoRequestModel->userNameRegisterIxo : QString();
  bool valid = false;
  if (userName.isEmpty()) {
    _errorUserName = QString::fromUtf8(kUserNameEmpty);
  } else if (userName.size() < 6 || !pattern.match(userName).hasMatch()) {
    _errorUserName = QString::fromUtf8(kUserNameFormat);
  } else {
    _errorUserName.clear();
    valid = true;
  }
  notifyListeners();
  return valid;
}

bool EKycStepFourNotifier::validateFourPointOne() {
  if (!_fourPointOneRequestModel) return false;
  const FourPointOneRequestModel& r = *_fourPointOneRequestModel;
  if (r.gender.isEmpty()) {
    _errorGender = true;
    notifyListeners();
    return false;
  }
  bool valid = true;
  if (!r.isUseCurAddress) {
    valid = !r.currentProvinceCode.isEmpty() && !r.currentDistrictCode.isEmpty() && !r.currentWardCode.isEmpty();
  }
  return valid && !r.residentialProvinceCode.isEmpty() && !r.residentialDistrictCode.isEmpty() &&
         !r.residentialWardCode.isEmpty();
}

FourPointOneRequestModel EKycStepFourNotifier::fourPointOneBody() const {
  FourPointOneRequestModel body = _fourPointOneRequestModel.value_or(FourPointOneRequestModel{});
  if (_leadInfoResponseModel41) body.residentialAddress = _leadInfoResponseModel41->data.residentialAddress;
  if (_usePermantAddressAsCurrentAddress) {
    body.currentProvince = body.residentialProvince;
    body.currentProvinceCode = body.residentialProvinceCode;
    body.currentDistrict = body.residentialDistrict;
    body.currentDistrictCode = body.residentialDistrictCode;
    body.currentWard = body.residentialWard;
    body.currentWardCode = body.residentialWardCode;
    body.currentAddress = body.residentialAddress;
  }
  return body;
}

QCoro::Task<void> EKycStepFourNotifier::submitFourPointOne(ScreenContext context) {
  if (!validateFourPointOne()) {
    ToastHelper::showError(QString::fromUtf8(kIncompleteMessage));
    co_return;
  }
  QPointer<EKycStepFourNotifier> self(this);
  const FourPointOneRequestModel body = fourPointOneBody();
  setIsLoading(true);
  try {
    const BaseResponseModel reply = co_await StepFourApi::submitFourPointOne(body);
    if (!self) co_return;
    if (reply.isSuccess()) {
      const bool male = _fourPointOneRequestModel && _fourPointOneRequestModel->gender == QLatin1String("0");
      EventHelper::registerEvent(QStringLiteral("REGISTER_eKYC_INFORMATION_CONFIRM"), QStringLiteral("gender"),
                                 male ? QStringLiteral("Male") : QStringLiteral("Female"));
      // The applicant may have gone back meanwhile: step 4.2 then has nothing to stand on.
      if (context.isOnStack()) context.navigator->pushNamed(QString::fromLatin1(route_name::kStepFourPointTwo));
    }
  } catch (const std::exception& error) {
    // The request layer has told the applicant; the button is released for another try.
    logFailure("the step 4.1 submit", error);
  }
  if (self) setIsLoading(false);
}

bool EKycStepFourNotifier::validateFourPointTwo(ScreenContext context) {
  if (!_fourPointTwoRequestModel) return false;
  const FourPointTwoRequestModel& r = *_fourPointTwoRequestModel;
  bool valid = true;
  if (r.userNameRegisterIxo.isEmpty()) _errorUserName = QString::fromUtf8(kUserNameEmpty);
  if (r.email.isEmpty()) {
    _errorEmail = QString::fromUtf8(kEmailEmpty);
    valid = false;
  } else if (!isEmailValid(r.email)) {
    _errorEmail = QString::fromUtf8(kEmailInvalid);
    valid = false;
  } else {
    _errorEmail.clear();
  }
  if (r.isRegisterCard && _cards.size() > 1 && r.cardRegister.isEmpty()) {
    _showDialogChooseCard(context);
    valid = false;
  }
  if (!validateUsernameIXO()) valid = false;
  if (_openPrimeCard == -1) {
    _errCardRegister = QString::fromUtf8(kCardUnanswered);
    valid = false;
  }
  if (_openPrimeCard == 0) {
    if (_openVirtualCard == -1) {
      _errorVirtualCard = QString::fromUtf8(kVirtualCardUnanswered);
      valid = false;
    } else {
      _errCardRegister.clear();
    }
    if (r.answerQuestion.isEmpty()) {
      _errorAnswer = QString::fromUtf8(kAnswerEmpty);
      valid = false;
    } else {
      _errorAnswer.clear();
    }
    if (_receiveCardAt == 0) {
      const auto missing = [&valid](const QString& value, bool& flag) {
        if (value.isEmpty()) {
          flag = true;
          valid = false;
        }
      };
      missing(r.receiveAtHomeProvinceCode, _isReceiveAtCurrentAddressProvinceError);
      missing(r.receiveAtHomeDistrictCode, _isReceiveAtCurrentAddressDistrictError);
      missing(r.receiveAtHomeWardsCode, _isReceiveAtCurrentAddressWardError);
      missing(r.receiveAtHomeDetail, _isReceiveAtCurrentAddressAddressError);
    }
  }
  _errorReceiveCardBrannchCode = r.receiveCardBranchCode.isEmpty();
  if (_errorReceiveCardBrannchCode) valid = false;
  notifyListeners();
  if (!valid) ToastHelper::show(QString::fromUtf8(kCheckInputMessage));
  return valid;
}

void EKycStepFourNotifier::_showDialogChooseCard(ScreenContext context) {
  if (!context) return;
  showAlertDialog(*context.navigator, QStringLiteral("alert_dialog_choose_card"), QStringLiteral("Thông báo"),
                  {QStringLiteral("Vui lòng chọn một loại thẻ")}, {{QStringLiteral("Đồng ý"), {}}});
}

FourPointTwoRequestModel EKycStepFourNotifier::fourPointTwoBody() const {
  FourPointTwoRequestModel body = _fourPointTwoRequestModel.value_or(FourPointTwoRequestModel{});
  body.emailRegisterIxo = body.email;
  body.email.clear();
  if (!body.isRegisterCard) {
    body.isRegisterCardVirtual = false;
    for (QString* member : {&body.cardRegister, &body.answerQuestion, &body.receiveAtHomeDetail,
                            &body.receiveAtHomeDistrict, &body.receiveAtHomeDistrictCode, &body.receiveAtHomeProvince,
                            &body.receiveAtHomeProvinceCode, &body.receiveAtHomeWards, &body.receiveAtHomeWardsCode}) {
      member->clear();
    }
  }
  return body;
}

QCoro::Task<void> EKycStepFourNotifier::submitFourPointTwo(ScreenContext context) {
  if (_isLoading) co_return;
  QPointer<EKycStepFourNotifier> self(this);
  // A referrer typed and followed straight by "Tiếp tục" has had no lookup yet: the field's
  // text goes through it first, so the code sent is the one on screen.
  if (!_fourPointTwoRequestModel || _fourPointTwoRequestModel->daoCode != _daoNumber) {
    setIsLoading(true);
    co_await getDAO();
    if (!self) co_return;
    setIsLoading(false);
    // A lookup that failed in transit still leaves the code on screen as the one sent.
    if (_fourPointTwoRequestModel) _fourPointTwoRequestModel->daoCode = _daoNumber;
  }
  if (!validateFourPointTwo(context)) co_return;
  const FourPointTwoRequestModel body = fourPointTwoBody();
  EventHelper::registerEvent(QStringLiteral("REGISTER_eKYC_VAS"), QStringLiteral("card_active"), yesNo(body.isRegisterCard));
  EventHelper::registerEvent(QStringLiteral("REGISTER_eKYC_VAS_INSIDER"), QStringLiteral("IDC_issue"),
                             yesNo(body.isRegisterCard));
  setIsLoading(true);
  try {
    const BaseResponseModel reply = co_await StepFourApi::submitFourPointTwo(body);
    if (!self) co_return;
    if (reply.isSuccess() && context.isOnStack()) {
      // A full-screen dialog route of the terms confirmation.
      context.navigator->pushNamed(QString::fromLatin1(route_name::kStepFourConfirm));
    }
  } catch (const std::exception& error) {
    logFailure("the step 4.2 submit", error);
  }
  if (self) setIsLoading(false);
}

QCoro::Task<void> EKycStepFourNotifier::registerOTPFinalStep(ScreenContext context) {
  QPointer<EKycStepFourNotifier> self(this);
  _isRegisteringOtp = true;
  notifyListeners();
  try {
    const StepOneResponseModel reply = co_await StepFourApi::registerOTPFinalStep();
    if (!self) co_return;
    _isRegisteringOtp = false;
    if (reply.isSuccess()) {
      _registry.get<EKycStepOneNotifier>().setSessionToConfirmed(reply.data.sessionToConfirmed);
      if (context.isOnStack()) {
        context.navigator->pushNamed(QString::fromLatin1(route_name::kOtp),
                                     {{QStringLiteral("otpType"), QString::fromLatin1(EKycOtpState::kStepFourMode)},
                                      {QStringLiteral("leadCode"), QStringLiteral("LEAD-01")}});
      }
    }
  } catch (const std::exception& error) {
    logFailure("the final OTP request", error);
    if (!self) co_return;
    _isRegisteringOtp = false;
  }
  notifyListeners();
}

QString EKycStepFourNotifier::accountTypeOf(const QString& accountNumber) {
  if (accountNumber.isEmpty()) return QStringLiteral("esothuong");
  if (accountNumber.size() == 10 && accountNumber.startsWith(QLatin1Char('0'))) return QStringLiteral("phonenumber");
  return QStringLiteral("esodep");
}

QCoro::Task<void> EKycStepFourNotifier::logEventEkycSuccess(QString accountNumber, QString accountNumberTransactionId) {
  try {
    const LeadInfoResponseModel41 lead = co_await StepFourApi::getLeadInfo41();
    const bool existingCustomer = lead.data.isEtb.toLower() == QLatin1String("true");
    EventHelper::registerEvents(QStringLiteral("REGISTER_eKYC_SUCCESS"),
                                {{QStringLiteral("cus_type"), existingCustomer ? QStringLiteral("no") : QStringLiteral("yes")},
                                 {QStringLiteral("account_type"), accountTypeOf(accountNumber)},
                                 {QStringLiteral("transactionid"), accountNumberTransactionId}});
  } catch (const std::exception& error) {
    logFailure("the success event", error);
  }
}

void EKycStepFourNotifier::setErrorGender() {
  _errorGender = false;
  notifyListeners();
}
void EKycStepFourNotifier::setReceiveCardAt(int index) {
  _receiveCardAt = index;
  notifyListeners();
}
void EKycStepFourNotifier::setIsReceiveAtCurrentAddressProvinceError() {
  _isReceiveAtCurrentAddressProvinceError = false;
  notifyListeners();
}
void EKycStepFourNotifier::setIsReceiveAtCurrentAddressDistrictError() {
  _isReceiveAtCurrentAddressDistrictError = false;
  notifyListeners();
}
void EKycStepFourNotifier::setIsReceiveAtCurrentAddressWardError() {
  _isReceiveAtCurrentAddressWardError = false;
  notifyListeners();
}
void EKycStepFourNotifier::setIsReceiveAtCurrentAddressAddressError(bool value) {
  _isReceiveAtCurrentAddressAddressError = value;
  notifyListeners();
}
void EKycStepFourNotifier::setResidentalFourPointOneAddressError(bool value) {
  _residentalFourPointOneAddressError = value;
  notifyListeners();
}
void EKycStepFourNotifier::setCurrentFourPointOneAddressError(bool value) {
  _currentFourPointOneAddressError = value;
  notifyListeners();
}
void EKycStepFourNotifier::setIsLoading(bool value) {
  _isLoading = value;
  notifyListeners();
}
void EKycStepFourNotifier::setUsePermantAddressAsCurrentAddress(bool value) {
  _usePermantAddressAsCurrentAddress = value;
  notifyListeners();
}
void EKycStepFourNotifier::checkUsePermantAddressAsCurrentAddress() {
  const bool use = !_usePermantAddressAsCurrentAddress;
  _usePermantAddressAsCurrentAddress = use;
  if (_fourPointOneRequestModel) _fourPointOneRequestModel->isUseCurAddress = use;
  notifyListeners();
}
void EKycStepFourNotifier::setSelectedUsesIndex(int index) {
  _selectedUsesIndex = index;
  notifyListeners();
}
void EKycStepFourNotifier::setShouldEnableUserNameRegisterIxo(bool value) {
  _shouldEnableUserNameRegisterIxo = value;
  notifyListeners();
}
void EKycStepFourNotifier::setErrCardRegister() {
  _errCardRegister.clear();
  notifyListeners();
}
void EKycStepFourNotifier::setOpenVirtualCard(int index) {
  _openVirtualCard = index;
  notifyListeners();
}
void EKycStepFourNotifier::setErrorVirtualCard() {
  _errorVirtualCard.clear();
  notifyListeners();
}
void EKycStepFourNotifier::setErrorReceiveCardBrannchCode() {
  _errorReceiveCardBrannchCode = false;
  notifyListeners();
}
void EKycStepFourNotifier::setOpenPrimeCard(int index) {
  _openPrimeCard = index;
  notifyListeners();
}

}  // namespace ekyc
