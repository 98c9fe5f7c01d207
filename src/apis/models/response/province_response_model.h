#pragma once

#include "base_response_model.h"
#include "province_infos.h"

namespace ekyc {

struct ProvinceResponseData : json_fields::JsonRecord<ProvinceResponseData> {
  std::vector<ProvinceInfos> provinceInfos;

  static auto fields() { return std::tuple{json_fields::list("provinceInfos", &ProvinceResponseData::provinceInfos)}; }
};

// Reply of both province lists; it carries no "path" or "requestId".
struct ProvinceResponseModel : ResponseEnvelope, json_fields::JsonRecord<ProvinceResponseModel> {
  ProvinceResponseData data;

  static auto fields() {
    return std::tuple_cat(ResponseEnvelope::head(),
                          std::tuple{json_fields::object("data", &ProvinceResponseModel::data)});
  }
};

}  // namespace ekyc
