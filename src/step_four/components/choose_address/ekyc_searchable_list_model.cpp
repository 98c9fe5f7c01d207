#include "ekyc_searchable_list_model.h"

#include "vietnamese_diacritics.h"

#include <QVariantMap>

namespace ekyc {

EKycSearchableListModel EKycSearchableListModel::of(const QString& code, const QString& name) {
  return {code, name, removeVietnameseDiacritics(name)};
}

QVariant EKycSearchableListModel::toVariant() const {
  return QVariantMap{{QStringLiteral("code"), code}, {QStringLiteral("name"), name}, {QStringLiteral("searchKey"), searchKey}};
}

std::optional<EKycSearchableListModel> EKycSearchableListModel::fromVariant(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = value.toMap();
  return EKycSearchableListModel{map.value(QStringLiteral("code")).toString(), map.value(QStringLiteral("name")).toString(),
                                 map.value(QStringLiteral("searchKey")).toString()};
}

SearchableRows filterSearchableRows(const SearchableRows& items, const QString& query) {
  const QString wanted = query.toLower();
  SearchableRows rows;
  for (const auto& item : items) {
    if (item.searchKey.toLower().contains(wanted) || item.name.toLower().contains(wanted) ||
        item.code.toLower().contains(wanted)) {
      rows.push_back(item);
    }
  }
  return rows;
}

namespace {

template <class Entry, class Code, class Name>
SearchableRows rowsOf(const std::vector<Entry>& entries, Code code, Name name) {
  SearchableRows rows;
  rows.reserve(entries.size());
  for (const auto& entry : entries) rows.push_back(EKycSearchableListModel::of(entry.*code, entry.*name));
  return rows;
}

}  // namespace

SearchableRows provinceRows(const std::vector<ProvinceInfos>& provinces) {
  return rowsOf(provinces, &ProvinceInfos::provinceCode, &ProvinceInfos::provinceName);
}
SearchableRows districtRows(const std::vector<DistrictsInfos>& districts) {
  return rowsOf(districts, &DistrictsInfos::districtCode, &DistrictsInfos::districtName);
}
SearchableRows wardRows(const std::vector<WardsInfos>& wards) {
  return rowsOf(wards, &WardsInfos::wardCode, &WardsInfos::wardName);
}
SearchableRows branchRows(const std::vector<BranchInfos>& branches) {
  return rowsOf(branches, &BranchInfos::branchCode, &BranchInfos::branchName);
}

}  // namespace ekyc
