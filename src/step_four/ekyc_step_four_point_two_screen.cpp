#include "ekyc_step_four_point_two_screen.h"

#include "../apis/api_helper.h"
#include "../app/host/event_helper.h"
#include "../app/navigation/navigator.h"
#include "../app/notifier_registry.h"
#include "../app/screen_routes.h"
#include "../components/money_format.h"
#include "components/choose_address/ekyc_choose_address_state.h"
#include "components/choose_address/ekyc_choose_branch_state.h"
#include "components/ekyc_checked_button_model.h"
#include "components/services/ekyc_card_model.h"
#include "ekyc_step_four_notifier.h"

#include <array>

namespace ekyc {
namespace {

struct SecretQuestion {
  const char* title;
  const char* value;
};
constexpr std::array<SecretQuestion, 2> kSecretQuestions = {
    {{"Họ và tên mẹ chủ thẻ", "SQM"}, {"Tên trường tiểu học của chủ thẻ", "SQS"}}};

void clearBranch(FourPointTwoRequestModel& r) {
  r.receiveCardBranchCode.clear();
  r.receiveCardBranchName.clear();
  r.receiveCardBranchAddress.clear();
}

}  // namespace

EKycStepFourPointTwoState::EKycStepFourPointTwoState(EKycStepFourNotifier& notifier, Navigator& navigator)
    : _notifier(&notifier), _navigator(&navigator) {
  connect(&notifier, &ChangeNotifier::changed, this, &EKycStepFourPointTwoState::sync);
  // The card pictures' base address: the request layer knows it at once.
  _baseUrl = ApiHelper::getUrl();
  _isLoadedBaseUrl = true;
  load();
}

EKycStepFourPointTwoState::~EKycStepFourPointTwoState() = default;

QObject* EKycStepFourPointTwoState::notifierObject() const { return _notifier.data(); }
QObject* EKycStepFourPointTwoState::deliveryAddress() const { return _deliveryAddress.data(); }
QObject* EKycStepFourPointTwoState::branch() const { return _branch.data(); }

ScreenContext EKycStepFourPointTwoState::context() const { return ScreenContext::of(_navigator, this); }

bool EKycStepFourPointTwoState::isLoaded() const { return _notifier && _notifier->isLoadedFourPointTwo(); }

void EKycStepFourPointTwoState::load() {
  // The lead first, then the cards: the first card's type is then the default on every
  // visit, whichever reply would have come back first.
  [](QPointer<EKycStepFourNotifier> notifier) -> QCoro::Task<void> {
    co_await notifier->loadLeadInfo42();
    if (notifier) co_await notifier->getListCards();
  }(_notifier);
  sync();
}

void EKycStepFourPointTwoState::rebuild() {
  ++_revision;
  emit viewChanged();
}

QString EKycStepFourPointTwoState::accountNumberText() const {
  if (!isLoaded()) return {};
  const auto& lead = _notifier->leadInfoResponseModel().data;
  return lead.type == QLatin1String("SPECIAL") ? lead.accountNumber : QString::fromUtf8(kPhoneNotice);
}

QString EKycStepFourPointTwoState::feeText() const {
  if (!isLoaded()) return {};
  const auto& lead = _notifier->leadInfoResponseModel().data;
  if (lead.onlineFeeAmount.isEmpty() || lead.onlineFeeAmount == QLatin1String("0")) return QString::fromUtf8(kFree);
  // Digits grouped by three, no decimals; a fee that is not a number shows as received.
  return moneyText(lead.onlineFeeAmount, lead.feeCurrency, 0);
}

QString EKycStepFourPointTwoState::userName() const {
  return isLoaded() ? _notifier->fourPointTwoRequestModel().userNameRegisterIxo : QString();
}

QString EKycStepFourPointTwoState::email() const {
  return isLoaded() ? _notifier->fourPointTwoRequestModel().email : QString();
}

QString EKycStepFourPointTwoState::nameInCard() const {
  return isLoaded() ? _notifier->leadInfoResponseModel().data.nameInCard : QString();
}

QVariantList EKycStepFourPointTwoState::cardModels() const {
  QVariantList list;
  if (!_notifier) return list;
  for (const EKycCardModel& model : cardModelsOf(_notifier->cards())) list << model.toVariant(_baseUrl);
  return list;
}

int EKycStepFourPointTwoState::cardArea() const {
  if (!_notifier) return NoCards;
  const int answer = _notifier->openPrimeCard();
  if (_notifier->cards().size() <= 1) return _isLoadedBaseUrl && (answer == -1 || answer == 0) ? SingleCard : NoCards;
  return answer == 1 ? NoCards : MultipleCards;
}

int EKycStepFourPointTwoState::selectedCardIndex() const {
  if (!_notifier || !_notifier->hasFourPointTwoRequestModel()) return -1;
  const QString& chosen = _notifier->fourPointTwoRequestModel().cardRegister;
  const auto& cards = _notifier->cards();
  for (size_t index = 0; index < cards.size(); ++index) {
    if (cards[index].cardType.value_or(QString()) == chosen) return static_cast<int>(index);
  }
  return -1;
}

int EKycStepFourPointTwoState::secretQuestionIndex() const {
  if (!_notifier || !_notifier->hasFourPointTwoRequestModel()) return 0;
  const QString& held = _notifier->fourPointTwoRequestModel().secretQuestion;
  for (size_t index = 0; index < kSecretQuestions.size(); ++index) {
    if (held == QLatin1String(kSecretQuestions[index].value)) return static_cast<int>(index);
  }
  return 0;
}

QString EKycStepFourPointTwoState::answer() const {
  return isLoaded() ? _notifier->fourPointTwoRequestModel().answerQuestion : QString();
}

int EKycStepFourPointTwoState::branchArea() const {
  if (!_notifier || _notifier->openPrimeCard() != 0) return TransactionBranch;
  return _notifier->receiveCardAt() == 1 ? CollectingBranch : DeliveryAndBranch;
}

QString EKycStepFourPointTwoState::deliveryStreet() const {
  return _notifier && _notifier->hasFourPointTwoRequestModel() ? _notifier->fourPointTwoRequestModel().receiveAtHomeDetail
                                                               : QString();
}

QVariantList EKycStepFourPointTwoState::yesNoItems() const {
  return toVariantList({{0, QStringLiteral("Có"), QStringLiteral("true")}, {1, QStringLiteral("Không"), QStringLiteral("false")}});
}

QVariantList EKycStepFourPointTwoState::receiveItems() const {
  return toVariantList({{0, QStringLiteral("Tại địa chỉ hiện tại"), QStringLiteral("current_address")},
                        {1, QStringLiteral("Tại chi nhánh"), QStringLiteral("branch")}});
}

QVariantList EKycStepFourPointTwoState::secretQuestionItems() const {
  QVariantList items;
  for (size_t index = 0; index < kSecretQuestions.size(); ++index) {
    items << QVariantMap{{QStringLiteral("index"), static_cast<int>(index)},
                         {QStringLiteral("title"), QString::fromUtf8(kSecretQuestions[index].title)},
                         {QStringLiteral("value"), QString::fromLatin1(kSecretQuestions[index].value)}};
  }
  return items;
}

void EKycStepFourPointTwoState::back() {
  EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_VAS_BACK"));
  const ScreenContext here = context();
  if (here) here.navigator->replaceEntryNamed(here.routeId, QString::fromLatin1(route_name::kStepFourPointOne));
}

void EKycStepFourPointTwoState::toggleDetail() {
  _isShowDetail = !_isShowDetail;
  rebuild();
}

void EKycStepFourPointTwoState::userNameChanged(const QString& text) {
  if (isLoaded() && _notifier->shouldEnableUserNameRegisterIxo()) {
    _notifier->fourPointTwoRequestModel().userNameRegisterIxo = text.trimmed();
  }
}

void EKycStepFourPointTwoState::userNameFocusLost() {
  if (isLoaded()) _notifier->validateUsernameIXO();
}

void EKycStepFourPointTwoState::emailChanged(const QString& text) {
  if (isLoaded()) _notifier->fourPointTwoRequestModel().email = text.trimmed();
}

void EKycStepFourPointTwoState::emailFocusLost() {
  if (isLoaded()) _notifier->validateEmail();
}

void EKycStepFourPointTwoState::choosePrimeCard(int index) {
  if (!isLoaded() || (index != 0 && index != 1)) return;
  auto& request = _notifier->fourPointTwoRequestModel();
  request.isRegisterCard = index == 0;
  const auto& cards = _notifier->cards();
  if (cards.size() == 1) request.cardRegister = index == 0 ? cards.front().cardType.value_or(QString()) : QString();
  _notifier->setOpenPrimeCard(index);
  _notifier->setErrCardRegister();
}

void EKycStepFourPointTwoState::chooseCard(int index) {
  if (!isLoaded() || index < 0 || index >= static_cast<int>(_notifier->cards().size())) return;
  _notifier->fourPointTwoRequestModel().cardRegister =
      _notifier->cards()[static_cast<size_t>(index)].cardType.value_or(QString());
  rebuild();
}

void EKycStepFourPointTwoState::chooseVirtualCard(int index) {
  if (!isLoaded() || (index != 0 && index != 1)) return;
  _notifier->fourPointTwoRequestModel().isRegisterCardVirtual = index == 0;
  _notifier->setOpenVirtualCard(index);
  _notifier->setErrorVirtualCard();
}

void EKycStepFourPointTwoState::chooseSecretQuestion(const QVariant& index) {
  if (!isLoaded() || !index.isValid() || index.isNull()) return;
  const int position = index.toInt();
  if (position < 0 || position >= static_cast<int>(kSecretQuestions.size())) return;
  _notifier->fourPointTwoRequestModel().secretQuestion =
      QString::fromLatin1(kSecretQuestions[static_cast<size_t>(position)].value);
  rebuild();
}

void EKycStepFourPointTwoState::answerChanged(const QString& text) {
  if (isLoaded()) _notifier->fourPointTwoRequestModel().answerQuestion = text;
}

void EKycStepFourPointTwoState::chooseReceiveAt(int index) {
  if (!isLoaded() || (index != 0 && index != 1)) return;
  _notifier->fourPointTwoRequestModel().isReceiveAtHome = index == 0;
  _notifier->setReceiveCardAt(index);
}

void EKycStepFourPointTwoState::referrerChanged(const QString& text) {
  if (_notifier) _notifier->setDaoNumber(text);
}

void EKycStepFourPointTwoState::referrerFocusLost() {
  QPointer<EKycStepFourNotifier> notifier = _notifier;
  _debouncer.run([notifier] {
    if (notifier) notifier->getDAO();
  });
}

void EKycStepFourPointTwoState::submit() {
  if (isLoaded() && !_notifier->isLoading()) _notifier->submitFourPointTwo(context());
}

void EKycStepFourPointTwoState::sync() {
  if (!_notifier) return;
  const bool loaded = isLoaded();
  if (loaded) _overlayShown = false;
  const bool showDelivery = loaded && branchArea() == DeliveryAndBranch;
  if (showDelivery && !_deliveryAddress) makeDeliveryBlock();
  if (!showDelivery && _deliveryAddress) {
    _deliveryAddress->deleteLater();
    _deliveryAddress = nullptr;
  }
  // One branch choice on three places: a block made anew whenever the place changes starts
  // from the request's branch.
  const int area = loaded ? branchArea() : -1;
  if (_branch && area != _branchBlockArea) {
    _branch->deleteLater();
    _branch = nullptr;
  }
  if (loaded && !_branch) makeBranchBlock();
  _branchBlockArea = area;
  rebuild();
}

void EKycStepFourPointTwoState::makeDeliveryBlock() {
  QPointer<EKycStepFourNotifier> notifier = _notifier;
  const auto& request = _notifier->fourPointTwoRequestModel();
  EKycChooseAddress block;
  block.provinces = _notifier->provinceInfos();
  block.provinceCode = request.receiveAtHomeProvinceCode;
  block.districtCode = request.receiveAtHomeDistrictCode;
  block.wardCode = request.receiveAtHomeWardsCode;
  block.onProvinceSelected = [notifier](const EKycSearchableListModel& item) {
    if (!notifier) return;
    notifier->fourPointTwoRequestModel().receiveAtHomeProvinceCode = item.code;
    notifier->fourPointTwoRequestModel().receiveAtHomeProvince = item.name;
    notifier->setIsReceiveAtCurrentAddressProvinceError();
  };
  block.onDistrictSelected = [notifier](const EKycSearchableListModel& item) {
    if (!notifier) return;
    notifier->fourPointTwoRequestModel().receiveAtHomeDistrictCode = item.code;
    notifier->fourPointTwoRequestModel().receiveAtHomeDistrict = item.name;
    notifier->setIsReceiveAtCurrentAddressDistrictError();
  };
  block.onWardSelected = [notifier](const EKycSearchableListModel& item) {
    if (!notifier) return;
    notifier->fourPointTwoRequestModel().receiveAtHomeWardsCode = item.code;
    notifier->fourPointTwoRequestModel().receiveAtHomeWards = item.name;
    notifier->setIsReceiveAtCurrentAddressWardError();
  };
  block.onAddressChanged = [notifier](const QString& text) {
    if (notifier) notifier->fourPointTwoRequestModel().receiveAtHomeDetail = text;
  };
  block.onAddressFocusLost = [notifier] {
    if (notifier) {
      notifier->setIsReceiveAtCurrentAddressAddressError(notifier->fourPointTwoRequestModel().receiveAtHomeDetail.isEmpty());
    }
  };
  _deliveryAddress = new EKycChooseAddressState(*_navigator, std::move(block), this);
}

void EKycStepFourPointTwoState::makeBranchBlock() {
  QPointer<EKycStepFourNotifier> notifier = _notifier;
  const auto& request = _notifier->fourPointTwoRequestModel();
  EKycChooseBranch block;
  block.provinces = _notifier->provinceInfosHasBrannch();
  block.provinceCode = request.receiveCardBranchProvinceCode;
  block.districtCode = request.receiveCardBranchDistrictCode;
  block.branchCode = request.receiveCardBranchCode;
  block.branchAddress = request.receiveCardBranchAddress;
  block.onProvinceSelected = [notifier](const EKycSearchableListModel& item) {
    if (!notifier) return;
    auto& r = notifier->fourPointTwoRequestModel();
    r.receiveCardBranchProvince = item.name;
    r.receiveCardBranchProvinceCode = item.code;
    // Another province: its district and branch must be chosen again.
    r.receiveCardBranchDistrict.clear();
    r.receiveCardBranchDistrictCode.clear();
    clearBranch(r);
  };
  block.onDistrictSelected = [notifier](const EKycSearchableListModel& item) {
    if (!notifier) return;
    auto& r = notifier->fourPointTwoRequestModel();
    r.receiveCardBranchDistrict = item.name;
    r.receiveCardBranchDistrictCode = item.code;
    clearBranch(r);
  };
  block.onBranchSelected = [notifier](const EKycSearchableListModel& item, const QString& address, const QString& name) {
    if (!notifier) return;
    auto& r = notifier->fourPointTwoRequestModel();
    r.receiveCardBranchCode = item.code;
    r.receiveCardBranchAddress = address;
    r.receiveCardBranchName = name;
    notifier->setErrorReceiveCardBrannchCode();
  };
  _branch = new EKycChooseBranchState(*_navigator, std::move(block), this);
}

Route makeStepFourPointTwoRoute(NotifierRegistry& notifiers, Navigator& navigator) {
  Route route;
  route.name = QString::fromLatin1(route_name::kStepFourPointTwo);
  route.source = QUrl(QStringLiteral("qrc:/ekyc/step_four/qml/EKycStepFourPointTwo.qml"));
  auto* state = new EKycStepFourPointTwoState(notifiers.get<EKycStepFourNotifier>(), navigator);
  route.screenState = state;
  // As the back icon: its event and a new step 4.1 here, also when this screen stands over step 1.
  route.onBack = backRunning(state, &EKycStepFourPointTwoState::back);
  return route;
}

}  // namespace ekyc
