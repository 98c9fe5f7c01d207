#include "step_four_api.h"

#include "api_helper.h"
#include "endpoint_call.h"
#include "models/request/step_four_otp_confirm_request_model.h"

#include <QUrl>

namespace ekyc {
namespace {

QString privatePath(const char* endpoint) {
  return QStringLiteral("user-api/lead-auth/private/api/") + QLatin1String(endpoint);
}

}  // namespace

QCoro::Task<LeadInfoResponseModel41> StepFourApi::getLeadInfo41() {
  return endpoint::readOk<LeadInfoResponseModel41>(ApiHelper::get(privatePath("get-lead")));
}

QCoro::Task<LeadInfoResponseModel> StepFourApi::getLeadInfo42() {
  return endpoint::readOk<LeadInfoResponseModel>(ApiHelper::get(privatePath("leadInfo")));
}

QCoro::Task<ProvinceResponseModel> StepFourApi::getProvinceHasBranch() {
  return endpoint::readOk<ProvinceResponseModel>(
      ApiHelper::getNoLog(QStringLiteral("user-api/static/province/find-all?hasBranch=true")));
}

QCoro::Task<ProvinceResponseModel> StepFourApi::getProvinceNotHasBranch() {
  return endpoint::readOk<ProvinceResponseModel>(
      ApiHelper::getNoLog(QStringLiteral("user-api/static/province/find-all?hasBranch=false")));
}

QCoro::Task<CardInfoResponseModel> StepFourApi::getListCards() {
  return endpoint::readOk<CardInfoResponseModel>(ApiHelper::get(privatePath("cardInfo")));
}

QCoro::Task<DAOResponseModel> StepFourApi::getDAO(QString daoNumber) {
  const QString path = privatePath("daoInfo?daoNumber=") + QString::fromLatin1(QUrl::toPercentEncoding(daoNumber));
  return endpoint::readOk<DAOResponseModel>(ApiHelper::get(path));
}

QCoro::Task<BaseResponseModel> StepFourApi::submitFourPointOne(FourPointOneRequestModel request) {
  return endpoint::readOk<BaseResponseModel>(
      ApiHelper::post(privatePath("additional/information"), endpoint::jsonBody(request)));
}

QCoro::Task<BaseResponseModel> StepFourApi::submitFourPointTwo(FourPointTwoRequestModel request) {
  return endpoint::readOk<BaseResponseModel>(
      ApiHelper::post(privatePath("stepFourSubmit"), endpoint::jsonBody(request)));
}

QCoro::Task<StepOneResponseModel> StepFourApi::registerOTPFinalStep() {
  return endpoint::readOk<StepOneResponseModel>(ApiHelper::post(privatePath("registerOTP")));
}

QCoro::Task<FinishResponseModel> StepFourApi::stepFourConfirmOtp(QString sessionToConfirmed, QString otp) {
  StepFourOTPConfirmRequestModel request;
  request.sessionToConfirmed = std::move(sessionToConfirmed);
  request.otp = std::move(otp);
  return endpoint::readOk<FinishResponseModel>(
      ApiHelper::post(QStringLiteral("/user-api/lead-auth/private/api/confirmOTP"), endpoint::jsonBody(request)));
}

}  // namespace ekyc
