#pragma once

#include "apis/models/response/province_response_model.h"

#include <vector>

namespace ekyc::testing {

// A small province tree: Hà Nội with two districts (Cầu Giấy's branch is listed only
// under the district), Hồ Chí Minh with one, Đà Nẵng with none.
inline constexpr const char* kProvinceTreeJson = R"({"provinceInfos":[
 {"provinceName":"Thành phố Hà Nội","provinceCode":"01","provinceType":"Thành phố Trung ương",
  "districtsInfos":[
   {"districtName":"Quận Ba Đình","districtCode":"001","districtType":"Quận",
    "wardsInfos":[{"wardName":"Phường Phúc Xá","wardCode":"00001","wardType":"Phường","wardId":"W1"},
                  {"wardName":"Phường Liễu Giai","wardCode":"00008","wardType":"Phường","wardId":"W8"}],
    "branchInfos":[{"branchName":"Chi nhánh Ba Đình","branchCode":"HN001","branchType":"Chi nhánh","branchAddress":"54A Nguyễn Chí Thanh"}]},
   {"districtName":"Quận Cầu Giấy","districtCode":"005","districtType":"Quận",
    "wardsInfos":[{"wardName":"Phường Dịch Vọng","wardCode":"00166","wardType":"Phường","wardId":"W166"}],
    "branchInfos":[{"branchName":"Chi nhánh Cầu Giấy","branchCode":"HN005","branchType":"Chi nhánh","branchAddress":"165 Cầu Giấy"}]}],
  "branchInfos":[{"branchName":"Hội sở Hà Nội","branchCode":"HN000","branchType":"Hội sở","branchAddress":"198 Trần Quang Khải"},
                 {"branchName":"Chi nhánh Ba Đình","branchCode":"HN001","branchType":"Chi nhánh","branchAddress":"54A Nguyễn Chí Thanh"}]},
 {"provinceName":"Thành phố Hồ Chí Minh","provinceCode":"79","provinceType":"Thành phố Trung ương",
  "districtsInfos":[
   {"districtName":"Quận 1","districtCode":"760","districtType":"Quận",
    "wardsInfos":[{"wardName":"Phường Đa Kao","wardCode":"26737","wardType":"Phường","wardId":"W26737"}],
    "branchInfos":[{"branchName":"Chi nhánh Sài Gòn","branchCode":"HCM001","branchType":"Chi nhánh","branchAddress":"2 Ngô Đức Kế"}]}],
  "branchInfos":[{"branchName":"Chi nhánh Sài Gòn","branchCode":"HCM001","branchType":"Chi nhánh","branchAddress":"2 Ngô Đức Kế"}]},
 {"provinceName":"Thành phố Đà Nẵng","provinceCode":"48","provinceType":"Thành phố Trung ương","districtsInfos":[],"branchInfos":[]}
]})";

inline std::vector<ProvinceInfos> provinceTree() {
  return ProvinceResponseData::fromJson(json_fields::Json::parse(kProvinceTreeJson)).provinceInfos;
}

}  // namespace ekyc::testing
