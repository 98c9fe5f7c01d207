#pragma once

#include "base_response_model.h"

namespace ekyc {

struct SelectAccountResponseData : json_fields::JsonRecord<SelectAccountResponseData> {
  qint64 id = 0;
  QString accountNumber;
  QString status;
  QString createdDate;
  QString updatedDate;
  QString alCode;

  static auto fields() {
    using namespace json_fields;
    using R = SelectAccountResponseData;
    return std::tuple{integer("id", &R::id),
                      text("accountNumber", &R::accountNumber),
                      text("status", &R::status),
                      text("createdDate", &R::createdDate),
                      text("updatedDate", &R::updatedDate),
                      text("alCode", &R::alCode)};
  }
};

// Reply of the account number choice.
using SelectAccountResponseModel = EnvelopedResponse<SelectAccountResponseData>;

// Reply of the release of a chosen special number: the envelope alone.
using StepTwoUnSelectSpecialAccountResponseModal = BaseResponseModel;

}  // namespace ekyc
