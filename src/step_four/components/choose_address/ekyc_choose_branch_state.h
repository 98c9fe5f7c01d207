#pragma once

#include "province_district_block.h"

#include <functional>
#include <vector>

namespace ekyc {

// Parameters of a branch block. The province and district error flags exist for the
// parent's symmetry with the address block; this block never shows them.
struct EKycChooseBranch {
  std::function<void(const EKycSearchableListModel&)> onProvinceSelected;
  std::function<void(const EKycSearchableListModel&)> onDistrictSelected;
  // The chosen branch, its address and its name.
  std::function<void(const EKycSearchableListModel&, const QString&, const QString&)> onBranchSelected;
  std::vector<ProvinceInfos> provinces;  // the tree with branches
  QString provinceCode;
  QString districtCode;
  QString branchCode;
  QString branchAddress;
};

// State of a branch block (province, district, branch, and the branch's address). Made
// once; the rows then follow the block's own choices.
class EKycChooseBranchState : public ProvinceDistrictBlock {
  Q_OBJECT
  Q_PROPERTY(QString branchText READ branchText NOTIFY rowsChanged)
  Q_PROPERTY(QString shownAddress READ shownAddress NOTIFY rowsChanged)

 public:
  EKycChooseBranchState(Navigator& navigator, EKycChooseBranch parameters, QObject* parent = nullptr);

  const QString& branchText() const { return _branchText; }
  // Shown under the rows only while it is not empty.
  const QString& shownAddress() const { return _shownAddress; }
  const QString& branchCode() const { return _branchCode; }
  const SearchableRows& branchList() const { return _branchList; }

  Q_INVOKABLE void chooseProvince() { openProvince(); }
  Q_INVOKABLE void chooseDistrict() { openDistrict(); }
  Q_INVOKABLE void chooseBranch() { openBranch(); }
  QCoro::Task<void> openProvince();
  QCoro::Task<void> openDistrict();
  QCoro::Task<void> openBranch();

 private:
  EKycChooseBranch _parameters;  // its province tree moved into the base
  QString _branchText;
  QString _shownAddress;
  SearchableRows _branchList;
  QString _branchCode;
};

}  // namespace ekyc
