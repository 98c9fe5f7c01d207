#include "ekyc_choose_address_state.h"

namespace ekyc {

EKycChooseAddressState::EKycChooseAddressState(Navigator& navigator, EKycChooseAddress parameters, QObject* parent)
    : ProvinceDistrictBlock(navigator, std::move(parameters.provinces), parameters.provinceCode,
                            parameters.districtCode, parent),
      _parameters(std::move(parameters)),
      _wardText(QString::fromUtf8(kUnchosen)) {
  const auto& p = _parameters;
  if (p.districtCode.isEmpty() || p.wardCode.isEmpty()) return;
  // The start ward may lie in any district of any province; the last match shows.
  for (const auto& province : provinces()) {
    for (const auto& district : province.districtsInfos) {
      for (const auto& ward : district.wardsInfos) {
        if (ward.wardCode == p.wardCode) {
          _wardCode = ward.wardCode;
          _wardText = ward.wardName;
        }
      }
    }
  }
}

QCoro::Task<void> EKycChooseAddressState::openProvince() {
  QPointer<EKycChooseAddressState> self(this);
  const auto chosen = co_await pickProvince();
  if (!chosen || !self) co_return;
  _wardList.clear();
  _wardText = QString::fromUtf8(kUnchosen);
  emit rowsChanged();
  if (_parameters.onProvinceSelected) _parameters.onProvinceSelected(*chosen);
}

QCoro::Task<void> EKycChooseAddressState::openDistrict() {
  QPointer<EKycChooseAddressState> self(this);
  const auto chosen = co_await pickDistrict();
  if (!chosen || !self) co_return;
  const auto* district = chosenDistrict();
  _wardList = district ? wardRows(district->wardsInfos) : SearchableRows{};
  _wardText = QString::fromUtf8(kUnchosen);
  emit rowsChanged();
  if (_parameters.onDistrictSelected) _parameters.onDistrictSelected(*chosen);
}

QCoro::Task<void> EKycChooseAddressState::openWard() {
  QPointer<EKycChooseAddressState> self(this);
  if (_wardList.empty()) {
    if (const auto* district = chosenDistrict()) _wardList = wardRows(district->wardsInfos);
  }
  const auto chosen = co_await pick(_wardList);
  if (!chosen || !self) co_return;
  _wardCode = chosen->code;
  _wardText = chosen->name;
  emit rowsChanged();
  if (_parameters.onWardSelected) _parameters.onWardSelected(*chosen);
}

void EKycChooseAddressState::addressChanged(const QString& text) {
  if (_parameters.onAddressChanged) _parameters.onAddressChanged(text);
}

void EKycChooseAddressState::addressFocusLost() {
  // Leaving the field can happen while the screen's fields are being made anew; the
  // parent judges the line afterwards.
  QMetaObject::invokeMethod(
      this, [this] { if (_parameters.onAddressFocusLost) _parameters.onAddressFocusLost(); }, Qt::QueuedConnection);
}

}  // namespace ekyc
