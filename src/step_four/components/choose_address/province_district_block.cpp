#include "province_district_block.h"

#include "province_tree.h"

namespace ekyc {

ProvinceDistrictBlock::ProvinceDistrictBlock(Navigator& navigator, std::vector<ProvinceInfos> provinces,
                                             const QString& provinceCode, const QString& districtCode,
                                             QObject* parent)
    : PickerBlock(navigator, parent),
      _provinces(std::move(provinces)),
      _provinceText(QString::fromUtf8(kUnchosen)),
      _districtText(_provinceText),
      _provinceList(provinceRows(_provinces)) {
  for (const auto& province : _provinces) {
    if (!provinceCode.isEmpty() && province.provinceCode == provinceCode) {
      _provinceCode = province.provinceCode;
      _provinceText = province.provinceName;
    }
    if (const auto* district = province_tree::district(&province, districtCode)) {
      _districtCode = district->districtCode;
      _districtText = district->districtName;
    }
  }
}

const ProvinceInfos* ProvinceDistrictBlock::chosenProvince() const {
  return province_tree::province(_provinces, _provinceCode);
}

const DistrictsInfos* ProvinceDistrictBlock::chosenDistrict() const {
  return province_tree::district(chosenProvince(), _districtCode);
}

QCoro::Task<std::optional<EKycSearchableListModel>> ProvinceDistrictBlock::pickProvince() {
  QPointer<ProvinceDistrictBlock> self(this);
  auto chosen = co_await pick(_provinceList);
  if (!chosen || !self) co_return std::nullopt;
  _provinceCode = chosen->code;
  const auto* province = chosenProvince();
  _districtList = province ? districtRows(province->districtsInfos) : SearchableRows{};
  _provinceText = chosen->name;
  _districtText = QString::fromUtf8(kUnchosen);
  co_return chosen;
}

QCoro::Task<std::optional<EKycSearchableListModel>> ProvinceDistrictBlock::pickDistrict() {
  QPointer<ProvinceDistrictBlock> self(this);
  if (_districtList.empty()) {
    if (const auto* province = chosenProvince()) _districtList = districtRows(province->districtsInfos);
  }
  auto chosen = co_await pick(_districtList);
  if (!chosen || !self) co_return std::nullopt;
  _districtCode = chosen->code;
  _districtText = chosen->name;
  co_return chosen;
}

}  // namespace ekyc
