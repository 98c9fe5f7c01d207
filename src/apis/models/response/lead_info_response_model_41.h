#pragma once

#include "base_response_model.h"
#include "lead_personal_info.h"

namespace ekyc {

// The lead as step 4.1 needs it ("get-lead"). Unlike the step 4.2 lead, "id" is a number
// and a missing "isUseCurAddress" means true.
struct LeadInfoData41 : LeadPersonalInfo, json_fields::JsonRecord<LeadInfoData41> {
  qint64 id = 0;
  QString lastStepName;
  QString type;
  QString channel;
  QString isEtb;  // "true" for an existing customer of the bank
  QString daoSale;
  QString t24FullName;
  QString status;
  bool isUSCitizen = false;
  bool isUseCurAddress = true;
  QString uses;
  QString createdDate;
  QString updatedDate;
  QString pidIssueDate;
  QString pidIssueLoc;

  static auto fields() {
    using namespace json_fields;
    using R = LeadInfoData41;
    return std::tuple_cat(
        std::tuple{integer("id", &R::id), text("lastStepName", &R::lastStepName), text("type", &R::type),
                   text("channel", &R::channel), text("isEtb", &R::isEtb), text("daoSale", &R::daoSale),
                   text("t24FullName", &R::t24FullName), text("status", &R::status)},
        LeadPersonalInfo::fields(),
        std::tuple{boolean("isUSCitizen", &R::isUSCitizen, false),
                   boolean("isUseCurAddress", &R::isUseCurAddress, true), text("uses", &R::uses),
                   text("createdDate", &R::createdDate), text("updatedDate", &R::updatedDate),
                   text("pidIssueDate", &R::pidIssueDate), text("pidIssueLoc", &R::pidIssueLoc)});
  }
};

using LeadInfoResponseModel41 = EnvelopedResponse<LeadInfoData41>;

}  // namespace ekyc
