#pragma once

#include "base_response_model.h"
#include "data_item.h"

#include <vector>

namespace ekyc {

// The numbers found, one list per account number length.
struct SearchSpecialAccountResponseData : json_fields::JsonRecord<SearchSpecialAccountResponseData> {
  std::vector<DataItem> vip3, vip4, vip5, vip6, vip7, vip8, vip9, vip10, vip11, vip12;

  static auto fields() {
    using namespace json_fields;
    using R = SearchSpecialAccountResponseData;
    return std::tuple{list("vip3", &R::vip3),  list("vip4", &R::vip4),   list("vip5", &R::vip5),
                      list("vip6", &R::vip6),  list("vip7", &R::vip7),   list("vip8", &R::vip8),
                      list("vip9", &R::vip9),  list("vip10", &R::vip10), list("vip11", &R::vip11),
                      list("vip12", &R::vip12)};
  }
};

// Reply of the special number search. Strict: all five envelope members are required.
struct SearchSpecialAccountResponseModel : ResponseEnvelope,
                                           json_fields::JsonRecord<SearchSpecialAccountResponseModel> {
  SearchSpecialAccountResponseData data;

  static auto fields() {
    return std::tuple_cat(ResponseEnvelope::head<json_fields::RequiredText>(),
                          ResponseEnvelope::tail<json_fields::RequiredText>(),
                          std::tuple{json_fields::object("data", &SearchSpecialAccountResponseModel::data)});
  }
};

}  // namespace ekyc
