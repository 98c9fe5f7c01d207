#pragma once

#include "models/response/step_one_confirm_otp_response_model.h"
#include "models/response/step_one_response_model.h"

#include <QCoro/QCoroTask>

namespace ekyc {

// Registration, phone change and the OTP confirmation that yields the token. Every
// operation fails with ApiError on a transport failure, a status other than 200 or an
// unreadable reply; a "FAIL" reply is returned like any other.
class StepOneApi {
 public:
  static QCoro::Task<StepOneResponseModel> stepOneSubmit(QString phone, QString pid, QString partnerCode);
  static QCoro::Task<StepOneResponseModel> stepOneSubmitChangePhoneNumber(QString phone, QString pid,
                                                                          QString partnerCode);
  static QCoro::Task<StepOneConfirmOTPResponseModel> stepOneConfirmOtp(QString phone, QString pid,
                                                                       QString sessionToConfirmed, QString otp,
                                                                       QString partnerCode);
};

}  // namespace ekyc
