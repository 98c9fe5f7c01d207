#include "offered_choice.h"

namespace ekyc::flow {
namespace {

template <class Item>
std::vector<Offered> offeredOf(const std::vector<Item>& items, QString Item::*name, QString Item::*code) {
  std::vector<Offered> offered;
  offered.reserve(items.size());
  for (const Item& item : items) offered.push_back({item.*name, item.*code});
  return offered;
}

}  // namespace

std::optional<Offered> pickOffered(const std::vector<Offered>& offered, const QString& answer, const QString& what,
                                   QString* note) {
  if (offered.empty()) return std::nullopt;
  if (answer.isEmpty()) return offered.front();
  for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
    for (const Offered& entry : offered) {
      if (entry.name.compare(answer, cs) == 0 || entry.code.compare(answer, cs) == 0) return entry;
    }
  }
  if (note) *note = QStringLiteral("%1: \"%2\" is not offered; took \"%3\"").arg(what, answer, offered.front().name);
  return offered.front();
}

std::vector<Offered> provincesOf(const std::vector<ProvinceInfos>& provinces) {
  return offeredOf(provinces, &ProvinceInfos::provinceName, &ProvinceInfos::provinceCode);
}
std::vector<Offered> districtsOf(const ProvinceInfos& province) {
  return offeredOf(province.districtsInfos, &DistrictsInfos::districtName, &DistrictsInfos::districtCode);
}
std::vector<Offered> wardsOf(const DistrictsInfos& district) {
  return offeredOf(district.wardsInfos, &WardsInfos::wardName, &WardsInfos::wardCode);
}
std::vector<Offered> branchesOf(const DistrictsInfos& district) {
  return offeredOf(district.branchInfos, &BranchInfos::branchName, &BranchInfos::branchCode);
}

const ProvinceInfos* provinceByCode(const std::vector<ProvinceInfos>& provinces, const QString& code) {
  for (const ProvinceInfos& province : provinces) {
    if (province.provinceCode == code) return &province;
  }
  return nullptr;
}

const DistrictsInfos* districtByCode(const ProvinceInfos& province, const QString& code) {
  for (const DistrictsInfos& district : province.districtsInfos) {
    if (district.districtCode == code) return &district;
  }
  return nullptr;
}

}  // namespace ekyc::flow
