#pragma once

#include "picker_block.h"

#include <optional>
#include <vector>

namespace ekyc {

// The province and district rows that the address and branch blocks share: their texts,
// codes and chooser lists, and the choice shown at start. The block below them (ward or
// branch) is the subclass's.
class ProvinceDistrictBlock : public PickerBlock {
  Q_OBJECT
  Q_PROPERTY(QString provinceText READ provinceText NOTIFY rowsChanged)
  Q_PROPERTY(QString districtText READ districtText NOTIFY rowsChanged)

 public:
  const QString& provinceText() const { return _provinceText; }
  const QString& districtText() const { return _districtText; }
  const QString& provinceCode() const { return _provinceCode; }
  const QString& districtCode() const { return _districtCode; }
  const SearchableRows& provinceList() const { return _provinceList; }
  const SearchableRows& districtList() const { return _districtList; }

 signals:
  void rowsChanged();

 protected:
  // Shows the province and district of the start codes; a district is looked for in every
  // province, and the last match shows.
  ProvinceDistrictBlock(Navigator& navigator, std::vector<ProvinceInfos> provinces, const QString& provinceCode,
                        const QString& districtCode, QObject* parent);

  // Open the province or district chooser and take the choice into the rows (a new
  // province also refills the district list and clears the district's text). Nothing when
  // the chooser closed without a choice; the subclass then resets its own row, emits
  // rowsChanged and reports the choice.
  QCoro::Task<std::optional<EKycSearchableListModel>> pickProvince();
  QCoro::Task<std::optional<EKycSearchableListModel>> pickDistrict();

  const std::vector<ProvinceInfos>& provinces() const { return _provinces; }
  const ProvinceInfos* chosenProvince() const;
  const DistrictsInfos* chosenDistrict() const;

 private:
  std::vector<ProvinceInfos> _provinces;
  QString _provinceText;
  QString _districtText;
  SearchableRows _provinceList;
  SearchableRows _districtList;
  QString _provinceCode;
  QString _districtCode;
};

}  // namespace ekyc
