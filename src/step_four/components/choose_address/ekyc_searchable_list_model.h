#pragma once

#include "../../../apis/models/response/province_infos.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace ekyc {

// One row of a chooser: a province, district, ward or branch.
struct EKycSearchableListModel {
  QString code;
  QString name;
  QString searchKey;  // `name` without its Vietnamese diacritics

  static EKycSearchableListModel of(const QString& code, const QString& name);

  // A chooser hands its result over the navigation stack as a map of the three fields.
  QVariant toVariant() const;
  static std::optional<EKycSearchableListModel> fromVariant(const QVariant& value);

  bool operator==(const EKycSearchableListModel&) const = default;
};

using SearchableRows = std::vector<EKycSearchableListModel>;

// The rows of `items`, in order, whose lower-cased search key, name or code contains the
// lower-cased query. The query is taken as typed (not stripped of diacritics).
SearchableRows filterSearchableRows(const SearchableRows& items, const QString& query);

// Rows of one level of the province tree, in the tree's order.
SearchableRows provinceRows(const std::vector<ProvinceInfos>& provinces);
SearchableRows districtRows(const std::vector<DistrictsInfos>& districts);
SearchableRows wardRows(const std::vector<WardsInfos>& wards);
SearchableRows branchRows(const std::vector<BranchInfos>& branches);

}  // namespace ekyc
