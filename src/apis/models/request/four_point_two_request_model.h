/*
 * Carries the choices of step 4.2: the security question, the card registration and where the card
 * is to be received. The record is flat, so the home address and the bank branch are two groups of
 * members told apart by their prefixes alone. Both groups are written in full through fields(),
 * whatever the flags say, and a group that was not filled goes out as empty texts.
 */
#pragma once

#include "../json_fields.h"

#include <QString>

namespace ekyc {

// Body of the step 4.2 submit.
struct FourPointTwoRequestModel : json_fields::JsonRecord<FourPointTwoRequestModel> {
  QString answerQuestion;
  // Takes the cardType of the chosen EKycCard. That one is optional and may hold no value, while
  // this text has no such state and is written as "".
  QString cardRegister;
  QString daoCode;
  QString email;  // always empty on submit
  QString emailRegisterIxo;
  // Neither this flag nor the next two are tied to the texts below: setting one fills or clears
  // nothing, so the caller keeps them consistent.
  bool isReceiveAtHome = false;
  bool isRegisterCard = false;
  bool isRegisterCardVirtual = false;
  QString receiveAtHomeDetail;
  QString receiveAtHomeDistrict;
  QString receiveAtHomeDistrictCode;
  QString receiveAtHomeProvince;
  QString receiveAtHomeProvinceCode;
  // The key says "Wards" in the plural, unlike "residentialWard" and "currentWard" of step 4.1, so
  // the keys of the two bodies cannot be shared.
  QString receiveAtHomeWards;
  QString receiveAtHomeWardsCode;
  // Stands apart from the other branch members, both here and on the wire, where it comes before
  // "secretQuestion".
  QString receiveCardBranchCode;
  QString secretQuestion;  // "SQM" or "SQS"
  QString userNameRegisterIxo;
  QString receiveCardBranchAddress;
  QString receiveCardBranchProvince;
  QString receiveCardBranchProvinceCode;
  QString receiveCardBranchDistrict;
  QString receiveCardBranchDistrictCode;
  QString receiveCardBranchName;

  // toJson emits the keys in exactly this order, so moving an entry changes the body sent. Each
  // receiveAtHome and receiveCardBranch text has the same type, and a swapped member pointer would
  // compile without notice.
  static auto fields() {
    using namespace json_fields;
    using R = FourPointTwoRequestModel;
    return std::tuple{text("answerQuestion", &R::answerQuestion),
                      text("cardRegister", &R::cardRegister),
                      text("daoCode", &R::daoCode),
                      text("email", &R::email),
                      text("emailRegisterIxo", &R::emailRegisterIxo),
                      boolean("isReceiveAtHome", &R::isReceiveAtHome, false),
                      boolean("isRegisterCard", &R::isRegisterCard, false),
                      boolean("isRegisterCardVirtual", &R::isRegisterCardVirtual, false),
                      text("receiveAtHomeDetail", &R::receiveAtHomeDetail),
                      text("receiveAtHomeDistrict", &R::receiveAtHomeDistrict),
                      text("receiveAtHomeDistrictCode", &R::receiveAtHomeDistrictCode),
                      text("receiveAtHomeProvince", &R::receiveAtHomeProvince),
                      text("receiveAtHomeProvinceCode", &R::receiveAtHomeProvinceCode),
                      text("receiveAtHomeWards", &R::receiveAtHomeWards),
                      text("receiveAtHomeWardsCode", &R::receiveAtHomeWardsCode),
                      text("receiveCardBranchCode", &R::receiveCardBranchCode),
                      text("secretQuestion", &R::secretQuestion),
                      text("userNameRegisterIxo", &R::userNameRegisterIxo),
                      text("receiveCardBranchAddress", &R::receiveCardBranchAddress),
                      text("receiveCardBranchProvince", &R::receiveCardBranchProvince),
                      text("receiveCardBranchProvinceCode", &R::receiveCardBranchProvinceCode),
                      text("receiveCardBranchDistrict", &R::receiveCardBranchDistrict),
                      text("receiveCardBranchDistrictCode", &R::receiveCardBranchDistrictCode),
                      text("receiveCardBranchName", &R::receiveCardBranchName)};
  }
};

}  // namespace ekyc
