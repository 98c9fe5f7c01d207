#pragma once

#include "models/request/four_point_one_request_model.h"
#include "models/request/four_point_two_request_model.h"
#include "models/response/card_info_response_model.h"
#include "models/response/dao_response_model.h"
#include "models/response/finish_response_model.h"
#include "models/response/lead_info_response_model.h"
#include "models/response/lead_info_response_model_41.h"
#include "models/response/province_response_model.h"
#include "models/response/step_one_response_model.h"

#include <QCoro/QCoroTask>

namespace ekyc {

// The calls of step 4, all with the bearer token. Errors as in StepOneApi.
class StepFourApi {
 public:
  static QCoro::Task<LeadInfoResponseModel41> getLeadInfo41();
  static QCoro::Task<LeadInfoResponseModel> getLeadInfo42();
  static QCoro::Task<ProvinceResponseModel> getProvinceHasBranch();
  static QCoro::Task<ProvinceResponseModel> getProvinceNotHasBranch();
  static QCoro::Task<CardInfoResponseModel> getListCards();
  // The code goes into the query percent-encoded, so no typed text can change the address.
  static QCoro::Task<DAOResponseModel> getDAO(QString daoNumber);
  static QCoro::Task<BaseResponseModel> submitFourPointOne(FourPointOneRequestModel request);
  static QCoro::Task<BaseResponseModel> submitFourPointTwo(FourPointTwoRequestModel request);
  // Asks for the final OTP; its data's "sessionToConfirmed" names the OTP sent.
  static QCoro::Task<StepOneResponseModel> registerOTPFinalStep();
  static QCoro::Task<FinishResponseModel> stepFourConfirmOtp(QString sessionToConfirmed, QString otp);
};

}  // namespace ekyc
