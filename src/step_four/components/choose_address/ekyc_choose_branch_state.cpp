#include "ekyc_choose_branch_state.h"

#include "province_tree.h"

namespace ekyc {

EKycChooseBranchState::EKycChooseBranchState(Navigator& navigator, EKycChooseBranch parameters, QObject* parent)
    : PickerBlock(navigator, parent),
      _parameters(std::move(parameters)),
      _provinceText(QString::fromUtf8(kUnchosen)),
      _districtText(_provinceText),
      _branchText(_provinceText) {
  const auto& p = _parameters;
  _provinceList = provinceRows(p.provinces);
  for (const auto& province : p.provinces) {
    if (!p.provinceCode.isEmpty() && province.provinceCode == p.provinceCode) {
      _provinceCode = province.provinceCode;
      _provinceText = province.provinceName;
    }
    if (!p.districtCode.isEmpty()) {
      if (const auto* district = province_tree::district(&province, p.districtCode)) {
        _districtCode = district->districtCode;
        _districtText = district->districtName;
      }
    }
    // A stored branch is found only in a province's own list.
    if (const auto* branch = province_tree::branch(province.branchInfos, p.branchCode)) {
      _branchCode = branch->branchCode;
      _branchText = branch->branchName;
      _shownAddress = branch->branchAddress;
    }
  }
}

const ProvinceInfos* EKycChooseBranchState::chosenProvince() const {
  return province_tree::province(_parameters.provinces, _provinceCode);
}

QCoro::Task<void> EKycChooseBranchState::openProvince() {
  QPointer<EKycChooseBranchState> self(this);
  const auto chosen = co_await pick(_provinceList);
  if (!chosen || !self) co_return;
  _provinceCode = chosen->code;
  const auto* province = chosenProvince();
  _districtList = province ? districtRows(province->districtsInfos) : SearchableRows{};
  _branchList = province ? branchRows(province->branchInfos) : SearchableRows{};
  _provinceText = chosen->name;
  _districtText = QString::fromUtf8(kUnchosen);
  _branchText = QString::fromUtf8(kUnchosen);
  _shownAddress.clear();
  emit rowsChanged();
  if (_parameters.onProvinceSelected) _parameters.onProvinceSelected(*chosen);
}

QCoro::Task<void> EKycChooseBranchState::openDistrict() {
  QPointer<EKycChooseBranchState> self(this);
  if (_districtList.empty()) {
    if (const auto* province = chosenProvince()) _districtList = districtRows(province->districtsInfos);
  }
  const auto chosen = co_await pick(_districtList);
  if (!chosen || !self) co_return;
  _districtCode = chosen->code;
  const auto* district = province_tree::district(chosenProvince(), _districtCode);
  _branchList = district ? branchRows(district->branchInfos) : SearchableRows{};
  _districtText = chosen->name;
  _branchText = QString::fromUtf8(kUnchosen);
  _shownAddress.clear();
  emit rowsChanged();
  if (_parameters.onDistrictSelected) _parameters.onDistrictSelected(*chosen);
}

QCoro::Task<void> EKycChooseBranchState::openBranch() {
  QPointer<EKycChooseBranchState> self(this);
  if (_branchList.empty()) {
    if (const auto* district = province_tree::district(chosenProvince(), _districtCode)) {
      _branchList = branchRows(district->branchInfos);
    }
  }
  const auto chosen = co_await pick(_branchList);
  if (!chosen || !self) co_return;
  _branchCode = chosen->code;
  // The address comes from the province's own list; a branch listed only under its
  // district has none to show.
  const auto* province = chosenProvince();
  const auto* listed = province ? province_tree::branch(province->branchInfos, _branchCode) : nullptr;
  _shownAddress = listed ? listed->branchAddress : QString();
  _branchText = chosen->name;
  emit rowsChanged();
  if (_parameters.onBranchSelected) _parameters.onBranchSelected(*chosen, _shownAddress, chosen->name);
}

}  // namespace ekyc
