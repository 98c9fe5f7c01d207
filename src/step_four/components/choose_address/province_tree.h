#pragma once

#include "../../../apis/models/response/province_infos.h"

#include <QString>

#include <vector>

namespace ekyc::province_tree {

// The entry with this code; null when there is none (or the code is empty).
inline const ProvinceInfos* province(const std::vector<ProvinceInfos>& tree, const QString& code) {
  if (code.isEmpty()) return nullptr;
  for (const auto& entry : tree) {
    if (entry.provinceCode == code) return &entry;
  }
  return nullptr;
}

inline const DistrictsInfos* district(const ProvinceInfos* province, const QString& code) {
  if (!province || code.isEmpty()) return nullptr;
  for (const auto& entry : province->districtsInfos) {
    if (entry.districtCode == code) return &entry;
  }
  return nullptr;
}

inline const BranchInfos* branch(const std::vector<BranchInfos>& branches, const QString& code) {
  if (code.isEmpty()) return nullptr;
  for (const auto& entry : branches) {
    if (entry.branchCode == code) return &entry;
  }
  return nullptr;
}

}  // namespace ekyc::province_tree
