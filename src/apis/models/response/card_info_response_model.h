#pragma once

#include "base_response_model.h"
#include "ekyc_card.h"

namespace ekyc {

struct CardInfoResponseData : json_fields::JsonRecord<CardInfoResponseData> {
  std::vector<EKycCard> lstCard;  // in the reply's order; the first is the default choice

  static auto fields() { return std::tuple{json_fields::list("cards", &CardInfoResponseData::lstCard)}; }
};

using CardInfoResponseModel = EnvelopedResponse<CardInfoResponseData>;

}  // namespace ekyc
