#pragma once

#include "picker_block.h"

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
class EKycChooseAddressState : public PickerBlock {
  Q_OBJECT
  Q_PROPERTY(QString provinceText READ provinceText NOTIFY rowsChanged)
  Q_PROPERTY(QString districtText READ districtText NOTIFY rowsChanged)
  Q_PROPERTY(QString wardText READ wardText NOTIFY rowsChanged)

 public:
  EKycChooseAddressState(Navigator& navigator, EKycChooseAddress parameters, QObject* parent = nullptr);

  const QString& provinceText() const { return _provinceText; }
  const QString& districtText() const { return _districtText; }
  const QString& wardText() const { return _wardText; }
  const QString& provinceCode() const { return _provinceCode; }
  const QString& districtCode() const { return _districtCode; }
  const QString& wardCode() const { return _wardCode; }
  const SearchableRows& provinceList() const { return _provinceList; }
  const SearchableRows& districtList() const { return _districtList; }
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

 signals:
  void rowsChanged();

 private:
  const ProvinceInfos* chosenProvince() const;

  EKycChooseAddress _parameters;
  QString _provinceText;
  QString _districtText;
  QString _wardText;
  SearchableRows _provinceList;
  SearchableRows _districtList;
  SearchableRows _wardList;
  QString _provinceCode;
  QString _districtCode;
  QString _wardCode;
};

}  // namespace ekyc
