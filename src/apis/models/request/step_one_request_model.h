/*
 * Holds the two flat bodies of step 1, the one that sends the phone and the one that confirms it
 * with an OTP. Both repeat the phone, ID number and channel, and each is written by its own
 * fields() list.
 */
#pragma once

#include "../json_fields.h"

#include <QString>

namespace ekyc {

// Body of register and update-phone.
struct StepOneRequestModel : json_fields::JsonRecord<StepOneRequestModel> {
  QString phone;
  QString pid;
  QString channel;  // "MOBILE_XRM/ios" or "MOBILE_XRM/android"
  QString partnerCode;

  static auto fields() {
    using namespace json_fields;
    using R = StepOneRequestModel;
    return std::tuple{text("phone", &R::phone), text("pid", &R::pid), text("channel", &R::channel),
                      text("partnerCode", &R::partnerCode)};
  }
};

// Body of the step 1 OTP confirmation.
struct StepOneConfirmOTPRequestModel : json_fields::JsonRecord<StepOneConfirmOTPRequestModel> {
  QString phone;
  QString pid;
  QString channel;
  // Ties the OTP to the request that it answers.
  QString sessionToConfirmed;
  QString otp;
  QString partnerCode;

  static auto fields() {
    using namespace json_fields;
    using R = StepOneConfirmOTPRequestModel;
    // The session and the OTP stand before "partnerCode", so this is not the first body with two
    // keys appended.
    return std::tuple{text("phone", &R::phone),     text("pid", &R::pid),
                      text("channel", &R::channel), text("sessionToConfirmed", &R::sessionToConfirmed),
                      text("otp", &R::otp),         text("partnerCode", &R::partnerCode)};
  }
};

}  // namespace ekyc
