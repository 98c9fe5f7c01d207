#pragma once

#include "base_response_model.h"

namespace ekyc {

// What registration and OTP confirmation tell about the applicant's session.
struct RegistrationInfo {
  QString jwt;  // bearer token; never logged in the clear
  QString sessionToConfirmed;
  QString phoneInput;
  QString phoneDB;
  QString phoneT24;
  QString lastStep;
  QString type;  // "SPECIAL" once a special account number was chosen
  bool showData = false;

  static auto fields() {
    using namespace json_fields;
    using R = RegistrationInfo;
    return std::tuple{text("jwt", &R::jwt),
                      text("sessionToConfirmed", &R::sessionToConfirmed),
                      text("phoneInput", &R::phoneInput),
                      text("phoneDB", &R::phoneDB),
                      text("phoneT24", &R::phoneT24),
                      text("lastStep", &R::lastStep),
                      text("type", &R::type),
                      boolean("showData", &R::showData, false)};
  }
};

// "data" of the register, update-phone and registerOTP replies.
struct StepOneResponseData : RegistrationInfo, json_fields::JsonRecord<StepOneResponseData> {};

// Reply of register, update-phone and registerOTP. Strict: status, code, message and data
// must all be present.
struct StepOneResponseModel : ResponseEnvelope, json_fields::JsonRecord<StepOneResponseModel> {
  StepOneResponseData data;

  static auto fields() {
    return std::tuple_cat(ResponseEnvelope::head<json_fields::RequiredText>(),
                          std::tuple{json_fields::requiredObject("data", &StepOneResponseModel::data)});
  }
};

}  // namespace ekyc
