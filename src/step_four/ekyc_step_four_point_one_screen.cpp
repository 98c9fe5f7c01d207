#include "ekyc_step_four_point_one_screen.h"

#include "../app/host/event_helper.h"
#include "../app/navigation/navigator.h"
#include "../app/notifier_registry.h"
#include "../app/platform/camera/app_lifecycle.h"
#include "../app/screen_routes.h"
#include "components/choose_address/ekyc_choose_address_state.h"
#include "components/ekyc_checked_button_model.h"
#include "ekyc_step_four_notifier.h"
#include "step_four_purposes.h"

#include <utility>

namespace ekyc {

EKycStepFourPointOneState::EKycStepFourPointOneState(EKycStepFourNotifier& notifier, Navigator& navigator)
    : _notifier(&notifier), _navigator(&navigator) {
  connect(&notifier, &ChangeNotifier::changed, this, &EKycStepFourPointOneState::sync);
  // Only a real trip to the background reloads: the notification shade or a system dialog
  // (inactive and back) leaves the screen as it is.
  connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
      _wasInBackground = true;
    } else if (state == Qt::ApplicationActive && std::exchange(_wasInBackground, false)) {
      appReturnedToForeground();
    }
  });
  reload();
}

EKycStepFourPointOneState::~EKycStepFourPointOneState() = default;

QObject* EKycStepFourPointOneState::notifierObject() const { return _notifier.data(); }
QObject* EKycStepFourPointOneState::permanentAddress() const { return _permanentAddress.data(); }
QObject* EKycStepFourPointOneState::currentAddress() const { return _currentAddress.data(); }

ScreenContext EKycStepFourPointOneState::context() const { return ScreenContext::of(_navigator, this); }

bool EKycStepFourPointOneState::isLoaded() const { return _notifier && _notifier->isLoadedFourPointOne(); }

int EKycStepFourPointOneState::genderIndex() const {
  if (!isLoaded()) return -1;
  const QString& gender = _notifier->fourPointOneRequestModel().gender;
  if (gender == QLatin1String("0")) return 0;
  if (gender == QLatin1String("1")) return 1;
  return -1;
}

int EKycStepFourPointOneState::usCitizenIndex() const {
  if (!isLoaded()) return -1;
  return _notifier->fourPointOneRequestModel().isUSCitizen ? 1 : 0;
}

QString EKycStepFourPointOneState::permanentStreet() const {
  return isLoaded() ? _notifier->leadInfoResponseModel41().data.residentialAddress : QString();
}

QString EKycStepFourPointOneState::currentStreet() const {
  return _notifier && _notifier->hasFourPointOneRequestModel() ? _notifier->fourPointOneRequestModel().currentAddress
                                                               : QString();
}

QVariantList EKycStepFourPointOneState::genderItems() const {
  // The male label carries three trailing spaces.
  return toVariantList({{0, QStringLiteral("Nam   "), QStringLiteral("0")}, {1, QStringLiteral("Nữ"), QStringLiteral("1")}});
}

QVariantList EKycStepFourPointOneState::usCitizenItems() const {
  return toVariantList(
      {{0, QStringLiteral("Không"), QStringLiteral("false")}, {1, QStringLiteral("Có"), QStringLiteral("true")}});
}

QVariantList EKycStepFourPointOneState::purposeItems() const {
  QVariantList items;
  for (size_t index = 0; index < kAccountPurposes.size(); ++index) {
    items << QVariantMap{{QStringLiteral("index"), static_cast<int>(index)},
                         {QStringLiteral("title"), QString::fromUtf8(kAccountPurposes[index].label)},
                         {QStringLiteral("value"), QString::fromLatin1(kAccountPurposes[index].code)}};
  }
  return items;
}

void EKycStepFourPointOneState::back() {
  EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_INFORMATION_BACK"));
  const ScreenContext here = context();
  if (here) here.navigator->replaceEntryNamed(here.routeId, QString::fromLatin1(route_name::kStepThreeLiveness));
}

void EKycStepFourPointOneState::chooseGender(const QString& tag) {
  if (!isLoaded()) return;
  _notifier->fourPointOneRequestModel().gender = tag;
  _notifier->setErrorGender();
}

void EKycStepFourPointOneState::chooseUsCitizen(const QString& tag) {
  if (!isLoaded()) return;
  _notifier->fourPointOneRequestModel().isUSCitizen = tag != QLatin1String("false");
}

void EKycStepFourPointOneState::toggleUsePermanentAddress() {
  if (_notifier) _notifier->checkUsePermantAddressAsCurrentAddress();
}

void EKycStepFourPointOneState::choosePurpose(const QVariant& index) {
  if (!isLoaded() || !index.isValid() || index.isNull()) return;
  const int position = index.toInt();
  if (position < 0 || position >= static_cast<int>(kAccountPurposes.size())) return;
  _notifier->fourPointOneRequestModel().uses = QString::fromLatin1(kAccountPurposes[static_cast<size_t>(position)].code);
  _notifier->setSelectedUsesIndex(position);
}

void EKycStepFourPointOneState::submit() {
  if (isLoaded() && !_notifier->isLoading()) _notifier->submitFourPointOne(context());
}

void EKycStepFourPointOneState::reload() {
  if (!_notifier) return;
  _overlayShown = true;
  _loadFailed = false;
  // The loader lowers its loaded flag before its first request, so the overlay stays.
  [](QPointer<EKycStepFourPointOneState> self, QPointer<EKycStepFourNotifier> notifier) -> QCoro::Task<void> {
    const bool loaded = co_await notifier->loadLeadInfo41();
    if (!self || loaded) co_return;
    self->_loadFailed = true;
    emit self->viewChanged();
  }(this, _notifier);
  sync();
}

void EKycStepFourPointOneState::appReturnedToForeground() {
  // Only the screen the applicant is looking at reloads; the entries made stay (the
  // notifier keeps them over the reloaded lead).
  if (_navigator && _navigator->isUncovered(_navigator->idOfScreenState(this))) reload();
}

void EKycStepFourPointOneState::sync() {
  if (!_notifier) return;
  const bool loaded = isLoaded();
  if (loaded) _overlayShown = false;
  if (loaded && !_permanentAddress) makePermanentBlock();
  if (!loaded && _permanentAddress) _permanentAddress->deleteLater();
  const bool showCurrent = !_notifier->usePermantAddressAsCurrentAddress() && _notifier->hasFourPointOneRequestModel();
  // A block made while the tree was missing (a load that failed half-way) could never offer a
  // province; it is made again once the tree is there.
  if (showCurrent && _currentAddress && loaded && !_currentBlockHasTree) {
    _currentAddress->deleteLater();
    _currentAddress = nullptr;
  }
  if (showCurrent && !_currentAddress) makeCurrentBlock();
  if (!showCurrent && _currentAddress) _currentAddress->deleteLater();
  if (!loaded) _permanentAddress = nullptr;
  if (!showCurrent) _currentAddress = nullptr;
  emit viewChanged();
}

void EKycStepFourPointOneState::makePermanentBlock() {
  QPointer<EKycStepFourNotifier> notifier = _notifier;
  const auto& lead = _notifier->leadInfoResponseModel41().data;
  EKycChooseAddress block;
  block.provinces = _notifier->provinceInfos();
  block.provinceCode = lead.residentialProvinceCode;
  block.districtCode = lead.residentialDistrictCode;
  block.wardCode = lead.residentialWardCode;
  // Each choice goes into the lead's data and the working request; the submit reads both.
  block.onProvinceSelected = [notifier](const EKycSearchableListModel& item) {
    if (!notifier) return;
    notifier->leadInfoResponseModel41().data.residentialProvinceCode = item.code;
    notifier->fourPointOneRequestModel().residentialProvinceCode = item.code;
    notifier->fourPointOneRequestModel().residentialProvince = item.name;
  };
  block.onDistrictSelected = [notifier](const EKycSearchableListModel& item) {
    if (!notifier) return;
    notifier->leadInfoResponseModel41().data.residentialDistrictCode = item.code;
    notifier->fourPointOneRequestModel().residentialDistrictCode = item.code;
    notifier->fourPointOneRequestModel().residentialDistrict = item.name;
  };
  block.onWardSelected = [notifier](const EKycSearchableListModel& item) {
    if (!notifier) return;
    notifier->leadInfoResponseModel41().data.residentialWardCode = item.code;
    notifier->fourPointOneRequestModel().residentialWardCode = item.code;
    notifier->fourPointOneRequestModel().residentialWard = item.name;
  };
  block.onAddressChanged = [notifier](const QString& text) {
    if (notifier) notifier->leadInfoResponseModel41().data.residentialAddress = text;
  };
  block.onAddressFocusLost = [notifier] {
    if (notifier) notifier->setResidentalFourPointOneAddressError(notifier->leadInfoResponseModel41().data.residentialAddress.isEmpty());
  };
  _permanentAddress = new EKycChooseAddressState(*_navigator, std::move(block), this);
}

void EKycStepFourPointOneState::makeCurrentBlock() {
  QPointer<EKycStepFourNotifier> notifier = _notifier;
  const auto& request = _notifier->fourPointOneRequestModel();
  EKycChooseAddress block;
  _currentBlockHasTree = isLoaded();
  if (_currentBlockHasTree) block.provinces = _notifier->provinceInfos();
  block.provinceCode = request.currentProvinceCode;
  block.districtCode = request.currentDistrictCode;
  block.wardCode = request.currentWardCode;
  block.onProvinceSelected = [notifier](const EKycSearchableListModel& item) {
    if (!notifier) return;
    notifier->leadInfoResponseModel41().data.currentProvinceCode = item.code;
    notifier->fourPointOneRequestModel().currentProvinceCode = item.code;
    notifier->fourPointOneRequestModel().currentProvince = item.name;
  };
  block.onDistrictSelected = [notifier](const EKycSearchableListModel& item) {
    if (!notifier) return;
    notifier->leadInfoResponseModel41().data.currentDistrictCode = item.code;
    notifier->fourPointOneRequestModel().currentDistrictCode = item.code;
    notifier->fourPointOneRequestModel().currentDistrict = item.name;
  };
  block.onWardSelected = [notifier](const EKycSearchableListModel& item) {
    if (!notifier) return;
    notifier->leadInfoResponseModel41().data.currentWardCode = item.code;
    notifier->fourPointOneRequestModel().currentWardCode = item.code;
    notifier->fourPointOneRequestModel().currentWard = item.name;
  };
  block.onAddressChanged = [notifier](const QString& text) {
    if (notifier) notifier->fourPointOneRequestModel().currentAddress = text;
  };
  block.onAddressFocusLost = [notifier] {
    if (notifier) notifier->setCurrentFourPointOneAddressError(notifier->fourPointOneRequestModel().currentAddress.isEmpty());
  };
  _currentAddress = new EKycChooseAddressState(*_navigator, std::move(block), this);
}

Route makeStepFourPointOneRoute(NotifierRegistry& notifiers, Navigator& navigator) {
  Route route;
  route.name = QString::fromLatin1(route_name::kStepFourPointOne);
  route.source = QUrl(QStringLiteral("qrc:/ekyc/step_four/qml/EKycStepFourPointOne.qml"));
  auto* state = new EKycStepFourPointOneState(notifiers.get<EKycStepFourNotifier>(), navigator);
  route.screenState = state;
  // The back gesture returns to the video screen beneath, whose camera comes back. After a
  // resume step 1 lies beneath instead, so the gesture leaves as the back icon does (its event,
  // a new video screen in this one's place).
  route.onBack = [guard = QPointer<EKycStepFourPointOneState>(state), nav = &navigator] {
    if (!guard) return;
    if (nav->pageNameBeneath(nav->idOfScreenState(guard)) == QLatin1String(route_name::kStepThreeLiveness)) {
      nav->pop();
    } else {
      guard->back();
    }
  };
  return route;
}

}  // namespace ekyc
