#pragma once

#include "../json_fields.h"

#include <QString>

namespace ekyc {

// Body of the final OTP confirmation.
struct StepFourOTPConfirmRequestModel : json_fields::JsonRecord<StepFourOTPConfirmRequestModel> {
  QString sessionToConfirmed;  // from the last "registerOTP" reply
  QString otp;

  static auto fields() {
    using namespace json_fields;
    using R = StepFourOTPConfirmRequestModel;
    return std::tuple{text("sessionToConfirmed", &R::sessionToConfirmed), text("otp", &R::otp)};
  }
};

}  // namespace ekyc
