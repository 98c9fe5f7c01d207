#pragma once

#include "province_district_block.h"

#include <functional>
#include <vector>

namespace ekyc {

// Parameters of an address block: the tree, the choice to show at start and the callbacks
// that report every choice to the parent.
struct EKycChooseAddress {
  std::function<void()> onAddressFocusLost;
  std::function<void(const QString&)> onAddressChanged;
  std::function<void(const EKycSearchableListModel&)> onProvinceSelected;
  std::function<void(const EKycSearchableListModel&)> onDistrictSelected;
  std::function<void(const EKycSearchableListModel&)> onWardSelected;
  std::vector<ProvinceInfos> provinces;
  QString provinceCode;
  QString districtCode;
  QString wardCode;
};

// State of an address block (province, district, ward and the detail line). Made once
// when the block is first shown; later changes of the parent's codes are not read again,
// the rows show the block's own choices.
class EKycChooseAddressState : public ProvinceDistrictBlock {
  Q_OBJECT
  Q_PROPERTY(QString wardText READ wardText NOTIFY rowsChanged)

 public:
  EKycChooseAddressState(Navigator& navigator, EKycChooseAddress parameters, QObject* parent = nullptr);

  const QString& wardText() const { return _wardText; }
  const QString& wardCode() const { return _wardCode; }
  const SearchableRows& wardList() const { return _wardList; }

  // Each opens the chooser of its level; they end when the chooser closes.
  Q_INVOKABLE void chooseProvince() { openProvince(); }
  Q_INVOKABLE void chooseDistrict() { openDistrict(); }
  Q_INVOKABLE void chooseWard() { openWard(); }
  QCoro::Task<void> openProvince();
  QCoro::Task<void> openDistrict();
  QCoro::Task<void> openWard();

  Q_INVOKABLE void addressChanged(const QString& text);
  Q_INVOKABLE void addressFocusLost();

 private:
  EKycChooseAddress _parameters;  // its province tree moved into the base
  QString _wardText;
  SearchableRows _wardList;
  QString _wardCode;
};

}  // namespace ekyc
