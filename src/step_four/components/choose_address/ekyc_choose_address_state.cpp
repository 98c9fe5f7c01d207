#include "ekyc_choose_address_state.h"

#include "province_tree.h"

namespace ekyc {

EKycChooseAddressState::EKycChooseAddressState(Navigator& navigator, EKycChooseAddress parameters, QObject* parent)
    : PickerBlock(navigator, parent),
      _parameters(std::move(parameters)),
      _provinceText(QString::fromUtf8(kUnchosen)),
      _districtText(_provinceText),
      _wardText(_provinceText) {
  const auto& p = _parameters;
  _provinceList = provinceRows(p.provinces);
  // The start codes may name a district or ward of any province; the first match shows.
  for (const auto& province : p.provinces) {
    if (!p.provinceCode.isEmpty() && province.provinceCode == p.provinceCode) {
      _provinceCode = province.provinceCode;
      _provinceText = province.provinceName;
    }
    if (p.districtCode.isEmpty()) continue;
    for (const auto& district : province.districtsInfos) {
      if (district.districtCode == p.districtCode) {
        _districtCode = district.districtCode;
        _districtText = district.districtName;
      }
      if (p.wardCode.isEmpty()) continue;
      for (const auto& ward : district.wardsInfos) {
        if (ward.wardCode == p.wardCode) {
          _wardCode = ward.wardCode;
          _wardText = ward.wardName;
        }
      }
    }
  }
}

const ProvinceInfos* EKycChooseAddressState::chosenProvince() const {
  return province_tree::province(_parameters.provinces, _provinceCode);
}

QCoro::Task<void> EKycChooseAddressState::openProvince() {
  QPointer<EKycChooseAddressState> self(this);
  const auto chosen = co_await pick(_provinceList);
  if (!chosen || !self) co_return;
  _provinceCode = chosen->code;
  const auto* province = chosenProvince();
  _districtList = province ? districtRows(province->districtsInfos) : SearchableRows{};
  _wardList.clear();
  _provinceText = chosen->name;
  _districtText = QString::fromUtf8(kUnchosen);
  _wardText = QString::fromUtf8(kUnchosen);
  emit rowsChanged();
  if (_parameters.onProvinceSelected) _parameters.onProvinceSelected(*chosen);
}

QCoro::Task<void> EKycChooseAddressState::openDistrict() {
  QPointer<EKycChooseAddressState> self(this);
  if (_districtList.empty()) {
    if (const auto* province = chosenProvince()) _districtList = districtRows(province->districtsInfos);
  }
  const auto chosen = co_await pick(_districtList);
  if (!chosen || !self) co_return;
  _districtCode = chosen->code;
  const auto* district = province_tree::district(chosenProvince(), _districtCode);
  _wardList = district ? wardRows(district->wardsInfos) : SearchableRows{};
  _districtText = chosen->name;
  _wardText = QString::fromUtf8(kUnchosen);
  emit rowsChanged();
  if (_parameters.onDistrictSelected) _parameters.onDistrictSelected(*chosen);
}

QCoro::Task<void> EKycChooseAddressState::openWard() {
  QPointer<EKycChooseAddressState> self(this);
  if (_wardList.empty()) {
    if (const auto* district = province_tree::district(chosenProvince(), _districtCode)) {
      _wardList = wardRows(district->wardsInfos);
    }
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
