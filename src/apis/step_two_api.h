#pragma once

#include "models/request/step_two_request_models.h"
#include "models/response/search_special_account_response_model.h"
#include "models/response/select_account_response_model.h"

#include <QCoro/QCoroTask>

namespace ekyc {

// Search, choice and release of special account numbers. Errors as in StepOneApi.
class StepTwoApi {
 public:
  static QCoro::Task<SearchSpecialAccountResponseModel> searchSpecialAccount(SearchSpecialAccountRequestModel request);
  static QCoro::Task<SelectAccountResponseModel> selectSpecialAccount(QString accountNumber, bool isPhone);
  // A POST without a body.
  static QCoro::Task<StepTwoUnSelectSpecialAccountResponseModal> uselectedSpecialAccount();
};

}  // namespace ekyc
