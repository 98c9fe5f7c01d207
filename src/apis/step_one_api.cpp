#include "step_one_api.h"

#include "api_helper.h"
#include "endpoint_call.h"
#include "models/request/step_one_request_model.h"

namespace ekyc {
namespace {

QCoro::Task<StepOneResponseModel> submit(const char* path, QString phone, QString pid, QString partnerCode) {
  StepOneRequestModel request;
  request.phone = std::move(phone);
  request.pid = std::move(pid);
  request.channel = ApiHelper::clientId();
  request.partnerCode = std::move(partnerCode);
  return endpoint::readOk<StepOneResponseModel>(
      ApiHelper::post(QString::fromLatin1(path), endpoint::jsonBody(request)));
}

}  // namespace

QCoro::Task<StepOneResponseModel> StepOneApi::stepOneSubmit(QString phone, QString pid, QString partnerCode) {
  return submit("user-api/lead-auth/public/api/register", std::move(phone), std::move(pid), std::move(partnerCode));
}

QCoro::Task<StepOneResponseModel> StepOneApi::stepOneSubmitChangePhoneNumber(QString phone, QString pid,
                                                                             QString partnerCode) {
  return submit("user-api/lead-auth/public/api/update-phone", std::move(phone), std::move(pid), std::move(partnerCode));
}

QCoro::Task<StepOneConfirmOTPResponseModel> StepOneApi::stepOneConfirmOtp(QString phone, QString pid,
                                                                          QString sessionToConfirmed, QString otp,
                                                                          QString partnerCode) {
  StepOneConfirmOTPRequestModel request;
  request.phone = std::move(phone);
  request.pid = std::move(pid);
  request.channel = ApiHelper::clientId();
  request.sessionToConfirmed = std::move(sessionToConfirmed);
  request.otp = std::move(otp);
  request.partnerCode = std::move(partnerCode);
  return endpoint::readOk<StepOneConfirmOTPResponseModel>(
      ApiHelper::post(QStringLiteral("/user-api/lead-auth/public/api/confirmOTP"), endpoint::jsonBody(request)));
}

}  // namespace ekyc
