#include "step_two_api.h"

#include "api_helper.h"
#include "endpoint_call.h"

namespace ekyc {

QCoro::Task<SearchSpecialAccountResponseModel> StepTwoApi::searchSpecialAccount(
    SearchSpecialAccountRequestModel request) {
  return endpoint::readOk<SearchSpecialAccountResponseModel>(ApiHelper::post(
      QStringLiteral("user-api/lead-auth/private/api/search/special-account"), endpoint::jsonBody(request)));
}

QCoro::Task<SelectAccountResponseModel> StepTwoApi::selectSpecialAccount(QString accountNumber, bool isPhone) {
  SelectSpecialAccountRequestModel request;
  request.accountNumber = std::move(accountNumber);
  request.isPhone = isPhone;
  return endpoint::readOk<SelectAccountResponseModel>(ApiHelper::post(
      QStringLiteral("user-api/lead-auth/private/api/select/special-account"), endpoint::jsonBody(request)));
}

QCoro::Task<StepTwoUnSelectSpecialAccountResponseModal> StepTwoApi::uselectedSpecialAccount() {
  return endpoint::readOk<StepTwoUnSelectSpecialAccountResponseModal>(
      ApiHelper::post(QStringLiteral("user-api/lead-auth/private/api/un-selected/special-account")));
}

}  // namespace ekyc
