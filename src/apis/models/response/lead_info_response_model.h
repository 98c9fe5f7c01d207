#pragma once

#include "base_response_model.h"
#include "lead_personal_info.h"

#include <optional>

namespace ekyc {

// The lead as step 4.2 needs it ("leadInfo"). Unlike the step 4.1 lead, "id" is a text
// and a missing "isUseCurAddress" means false.
struct LeadInfoData : LeadPersonalInfo, json_fields::JsonRecord<LeadInfoData> {
  QString id;
  QString lastStepName;
  QString lastStepCode;
  QString type;  // "SPECIAL" when a special account number was chosen
  QString isEtb;
  QString status;
  QString kycStatus;
  QString kycStatusCreateDate;
  QString kss1Status;
  QString kss2Status;
  QString createdDate;
  QString updatedDate;
  QString accountNumber;
  QString caStatus;
  QString alCode;
  QString receiveAtHomeProvince;
  QString receiveAtHomeProvinceCode;
  QString receiveAtHomeDistrict;
  QString receiveAtHomeDistrictCode;
  QString receiveAtHomeWards;
  QString receiveAtHomeWardsCode;
  QString receiveAtHomeDetail;
  QString receiveCardBranchCode;
  std::optional<bool> isRegisterCard;  // none: not answered yet
  bool isReceiveAtHome = true;
  QString cardRegister;
  QString userNameRegisterIxo;
  QString emailRegisterIxo;
  QString daoCode;  // "19655": no personal referrer, see introducer
  QString introducer;
  QString secretQuestion = QStringLiteral("SQM");
  QString answerQuestion;
  QString isXRMEmailExist;
  bool isXRMUserNamelExist = false;
  bool isCanRegisterCardVirtual = false;
  QString nameInCard;
  std::optional<bool> isRegisterCardVirtual;  // none: not answered yet
  QString onlineFeeAmount;
  QString feeCurrency;
  QString uses;
  QString receiveCardBranchProvince;
  QString receiveCardBranchProvinceCode;
  QString receiveCardBranchDistrict;
  QString receiveCardBranchDistrictCode;
  QString receiveCardBranchName;
  QString receiveCardBranchAddress;
  QString companyCif;
  bool isUseCurAddress = false;
  QString pidIssueDate;
  QString pidIssueLoc;

  static auto fields() {
    using namespace json_fields;
    using R = LeadInfoData;
    return std::tuple_cat(
        std::tuple{text("id", &R::id), text("lastStepName", &R::lastStepName), text("lastStepCode", &R::lastStepCode),
                   text("type", &R::type), text("isEtb", &R::isEtb), text("status", &R::status),
                   text("kycStatus", &R::kycStatus), text("kycStatusCreateDate", &R::kycStatusCreateDate),
                   text("kss1Status", &R::kss1Status), text("kss2Status", &R::kss2Status)},
        LeadPersonalInfo::fields(),
        std::tuple{text("createdDate", &R::createdDate),
                   text("updatedDate", &R::updatedDate),
                   text("accountNumber", &R::accountNumber),
                   text("caStatus", &R::caStatus),
                   text("alCode", &R::alCode),
                   text("receiveAtHomeProvince", &R::receiveAtHomeProvince),
                   text("receiveAtHomeProvinceCode", &R::receiveAtHomeProvinceCode),
                   text("receiveAtHomeDistrict", &R::receiveAtHomeDistrict),
                   text("receiveAtHomeDistrictCode", &R::receiveAtHomeDistrictCode),
                   text("receiveAtHomeWards", &R::receiveAtHomeWards),
                   text("receiveAtHomeWardsCode", &R::receiveAtHomeWardsCode),
                   text("receiveAtHomeDetail", &R::receiveAtHomeDetail),
                   text("receiveCardBranchCode", &R::receiveCardBranchCode),
                   optionalBool("isRegisterCard", &R::isRegisterCard),
                   boolean("isReceiveAtHome", &R::isReceiveAtHome, true),
                   text("cardRegister", &R::cardRegister),
                   text("userNameRegisterIxo", &R::userNameRegisterIxo),
                   text("emailRegisterIxo", &R::emailRegisterIxo),
                   text("daoCode", &R::daoCode),
                   text("introducer", &R::introducer),
                   textOr("secretQuestion", &R::secretQuestion, "SQM"),
                   text("answerQuestion", &R::answerQuestion),
                   text("isXRMEmailExist", &R::isXRMEmailExist),
                   boolean("isXRMUserNamelExist", &R::isXRMUserNamelExist, false),
                   boolean("isCanRegisterCardVirtual", &R::isCanRegisterCardVirtual, false),
                   text("nameInCard", &R::nameInCard),
                   optionalBool("isRegisterCardVirtual", &R::isRegisterCardVirtual),
                   text("onlineFeeAmount", &R::onlineFeeAmount),
                   text("feeCurrency", &R::feeCurrency),
                   text("uses", &R::uses),
                   text("receiveCardBranchProvince", &R::receiveCardBranchProvince),
                   text("receiveCardBranchProvinceCode", &R::receiveCardBranchProvinceCode),
                   text("receiveCardBranchDistrict", &R::receiveCardBranchDistrict),
                   text("receiveCardBranchDistrictCode", &R::receiveCardBranchDistrictCode),
                   text("receiveCardBranchName", &R::receiveCardBranchName),
                   text("receiveCardBranchAddress", &R::receiveCardBranchAddress),
                   text("companyCif", &R::companyCif),
                   boolean("isUseCurAddress", &R::isUseCurAddress, false),
                   text("pidIssueDate", &R::pidIssueDate),
                   text("pidIssueLoc", &R::pidIssueLoc)});
  }
};

using LeadInfoResponseModel = EnvelopedResponse<LeadInfoData>;

}  // namespace ekyc
