#pragma once

#include "../json_fields.h"

#include <QString>

#include <vector>

namespace ekyc {

struct BranchInfos : json_fields::JsonRecord<BranchInfos> {
  QString branchName;
  QString branchCode;
  QString branchType;
  QString branchAddress;

  static auto fields() {
    using namespace json_fields;
    using R = BranchInfos;
    return std::tuple{text("branchName", &R::branchName), text("branchCode", &R::branchCode),
                      text("branchType", &R::branchType), text("branchAddress", &R::branchAddress)};
  }
};

struct WardsInfos : json_fields::JsonRecord<WardsInfos> {
  QString wardName;
  QString wardCode;
  QString wardType;
  QString wardId;

  static auto fields() {
    using namespace json_fields;
    using R = WardsInfos;
    return std::tuple{text("wardName", &R::wardName), text("wardCode", &R::wardCode), text("wardType", &R::wardType),
                      text("wardId", &R::wardId)};
  }
};

struct DistrictsInfos : json_fields::JsonRecord<DistrictsInfos> {
  QString districtName;
  QString districtCode;
  QString districtType;
  std::vector<WardsInfos> wardsInfos;
  std::vector<BranchInfos> branchInfos;  // branches listed under the district

  static auto fields() {
    using namespace json_fields;
    using R = DistrictsInfos;
    return std::tuple{text("districtName", &R::districtName), text("districtCode", &R::districtCode),
                      text("districtType", &R::districtType), list("wardsInfos", &R::wardsInfos),
                      list("branchInfos", &R::branchInfos)};
  }
};

struct ProvinceInfos : json_fields::JsonRecord<ProvinceInfos> {
  QString provinceName;
  QString provinceCode;
  QString provinceType;
  std::vector<DistrictsInfos> districtsInfos;
  std::vector<BranchInfos> branchInfos;  // branches listed under the province

  static auto fields() {
    using namespace json_fields;
    using R = ProvinceInfos;
    return std::tuple{text("provinceName", &R::provinceName), text("provinceCode", &R::provinceCode),
                      text("provinceType", &R::provinceType), list("districtsInfos", &R::districtsInfos),
                      list("branchInfos", &R::branchInfos)};
  }
};

}  // namespace ekyc
