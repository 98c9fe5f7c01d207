#include "ekyc_choose_branch_state.h"

#include "province_tree.h"

namespace ekyc {

EKycChooseBranchState::EKycChooseBranchState(Navigator& navigator, EKycChooseBranch parameters, QObject* parent)
    : ProvinceDistrictBlock(navigator, std::move(parameters.provinces), parameters.provinceCode,
                            parameters.districtCode, parent),
      _parameters(std::move(parameters)),
      _branchText(QString::fromUtf8(kUnchosen)) {
  // A stored branch is found only in a province's own list; the last match shows.
  for (const auto& province : provinces()) {
    if (const auto* branch = province_tree::branch(province.branchInfos, _parameters.branchCode)) {
      _branchCode = branch->branchCode;
      _branchText = branch->branchName;
      _shownAddress = branch->branchAddress;
    }
  }
}

QCoro::Task<void> EKycChooseBranchState::openProvince() {
  QPointer<EKycChooseBranchState> self(this);
  const auto chosen = co_await pickProvince();
  if (!chosen || !self) co_return;
  const auto* province = chosenProvince();
  _branchList = province ? branchRows(province->branchInfos) : SearchableRows{};
  _branchText = QString::fromUtf8(kUnchosen);
  _shownAddress.clear();
  emit rowsChanged();
  if (_parameters.onProvinceSelected) _parameters.onProvinceSelected(*chosen);
}

QCoro::Task<void> EKycChooseBranchState::openDistrict() {
  QPointer<EKycChooseBranchState> self(this);
  const auto chosen = co_await pickDistrict();
  if (!chosen || !self) co_return;
  const auto* district = chosenDistrict();
  _branchList = district ? branchRows(district->branchInfos) : SearchableRows{};
  _branchText = QString::fromUtf8(kUnchosen);
  _shownAddress.clear();
  emit rowsChanged();
  if (_parameters.onDistrictSelected) _parameters.onDistrictSelected(*chosen);
}

QCoro::Task<void> EKycChooseBranchState::openBranch() {
  QPointer<EKycChooseBranchState> self(this);
  if (_branchList.empty()) {
    if (const auto* district = chosenDistrict()) _branchList = branchRows(district->branchInfos);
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
