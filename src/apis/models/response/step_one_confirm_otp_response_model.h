#pragma once

#include "step_one_response_model.h"

namespace ekyc {

struct StepOneConfirmOTPResponseData : RegistrationInfo, json_fields::JsonRecord<StepOneConfirmOTPResponseData> {
  qint64 id = 0;

  static auto fields() {
    return std::tuple_cat(std::tuple{json_fields::integer("id", &StepOneConfirmOTPResponseData::id)},
                          RegistrationInfo::fields());
  }
};

// Reply of the step 1 OTP confirmation; no data reads as an empty record (no token).
using StepOneConfirmOTPResponseModel = EnvelopedResponse<StepOneConfirmOTPResponseData>;

}  // namespace ekyc
