#pragma once

#include "../json_fields.h"

#include <QString>

namespace ekyc {

// Body of the special number search.
struct SearchSpecialAccountRequestModel : json_fields::JsonRecord<SearchSpecialAccountRequestModel> {
  QString range;   // code of the tail-number type
  QString suffix;  // digits typed by the applicant
  bool isPhone = false;

  static auto fields() {
    using namespace json_fields;
    using R = SearchSpecialAccountRequestModel;
    return std::tuple{text("range", &R::range), text("suffix", &R::suffix), boolean("isPhone", &R::isPhone, false)};
  }
};

// Body of the account number choice.
struct SelectSpecialAccountRequestModel : json_fields::JsonRecord<SelectSpecialAccountRequestModel> {
  QString accountNumber;
  bool isPhone = false;  // the phone number taken as account number

  static auto fields() {
    using namespace json_fields;
    using R = SelectSpecialAccountRequestModel;
    return std::tuple{text("accountNumber", &R::accountNumber), boolean("isPhone", &R::isPhone, false)};
  }
};

}  // namespace ekyc
