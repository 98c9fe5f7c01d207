#include "step_three_api.h"

#include "api_helper.h"
#include "endpoint_call.h"

namespace ekyc {

QCoro::Task<CaptureFrontResponseModel> StepThreeApi::uploadFront(QString file) {
  return endpoint::readAny<CaptureFrontResponseModel>(
      ApiHelper::upload(QString::fromLatin1(kFrontPath), std::move(file), QStringLiteral("front")));
}

QCoro::Task<CaptureBackResponseModel> StepThreeApi::uploadBack(QString file) {
  return endpoint::readAny<CaptureBackResponseModel>(
      ApiHelper::upload(QString::fromLatin1(kBackPath), std::move(file), QStringLiteral("back")));
}

QCoro::Task<CaptureLivenessResponseModel> StepThreeApi::uploadLiveness(QString file) {
  return endpoint::readAny<CaptureLivenessResponseModel>(ApiHelper::uploadVideo(std::move(file)));
}

}  // namespace ekyc
