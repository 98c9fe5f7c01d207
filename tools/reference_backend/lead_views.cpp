#include "lead_views.h"

#include "step_codes.h"

#include <initializer_list>

namespace ekyc::backend {

namespace {

using nlohmann::ordered_json;

void copyTexts(ordered_json& data, const nlohmann::json& profile, std::initializer_list<const char*> keys) {
  for (const char* key : keys) data[key] = profileText(profile, key);
}

// true, false, or null while the applicant has not answered.
ordered_json optionalFlag(const nlohmann::json& profile, const char* key) {
  const auto found = profile.find(key);
  if (found == profile.end() || !found->is_boolean()) return nullptr;
  return found->get<bool>();
}

constexpr std::initializer_list<const char*> kResidential = {
    "residentialAddress",  "residentialWard",         "residentialWardCode",    "residentialDistrict",
    "residentialDistrictCode", "residentialProvince", "residentialProvinceCode"};
constexpr std::initializer_list<const char*> kCurrent = {
    "currentAddress", "currentWard",         "currentWardCode",    "currentDistrict",
    "currentDistrictCode", "currentProvince", "currentProvinceCode"};

}  // namespace

std::string profileText(const nlohmann::json& profile, const char* key) {
  const auto found = profile.find(key);
  return found != profile.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool profileFlag(const nlohmann::json& profile, const char* key, bool fallback) {
  const auto found = profile.find(key);
  return found != profile.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

ordered_json registrationData(const RegistrationView& v) {
  return {{"jwt", v.jwt},         {"sessionToConfirmed", v.sessionToConfirmed},
          {"phoneInput", v.phoneInput}, {"phoneDB", v.phoneDB},
          {"phoneT24", v.phoneT24},   {"lastStep", v.lastStep},
          {"type", v.type},           {"showData", false}};
}

ordered_json confirmationData(std::int64_t leadId, const RegistrationView& view) {
  ordered_json data = {{"id", leadId}};
  const auto rest = registrationData(view);
  for (const auto& [key, value] : rest.items()) data[key] = value;
  return data;
}

ordered_json leadInfo41Data(const LeadRecord& lead) {
  const auto& p = lead.profile;
  ordered_json data = {{"id", lead.id},
                       {"lastStepName", stepName(lead.lastStep)},
                       {"type", lead.type},
                       {"channel", profileText(p, "channel")},
                       {"isEtb", lead.isEtb ? "true" : "false"},
                       {"daoSale", profileText(p, "daoCode")},
                       {"t24FullName", lead.isEtb ? profileText(p, "fullName") : ""},
                       {"status", lead.status},
                       {"phone", lead.phone},
                       {"pid", lead.pid}};
  data["email"] = profileText(p, "emailRegisterIxo");
  copyTexts(data, p, {"dob", "gender", "fullName"});
  copyTexts(data, p, kResidential);
  copyTexts(data, p, kCurrent);
  data["isUSCitizen"] = profileFlag(p, "isUSCitizen", false);
  data["isUseCurAddress"] = profileFlag(p, "isUseCurAddress", true);
  data["uses"] = profileText(p, "uses");
  data["createdDate"] = lead.createdAt;
  data["updatedDate"] = lead.updatedAt;
  copyTexts(data, p, {"pidIssueDate", "pidIssueLoc"});
  return data;
}

ordered_json leadInfo42Data(const LeadRecord& lead, const std::string& answer) {
  const auto& p = lead.profile;
  const auto selection = p.value("selection", nlohmann::json::object());
  ordered_json data = {{"id", std::to_string(lead.id)},
                       {"lastStepName", stepName(lead.lastStep)},
                       {"lastStepCode", lead.lastStep},
                       {"type", lead.type},
                       {"isEtb", lead.isEtb ? "true" : "false"},
                       {"status", lead.status},
                       {"kycStatus", hasReached(lead.lastStep, "3-3") ? "SUCCESS" : ""},
                       {"kycStatusCreateDate", profileText(p, "kycDate")},
                       {"kss1Status", ""},
                       {"kss2Status", ""},
                       {"phone", lead.phone},
                       {"pid", lead.pid},
                       {"email", profileText(p, "emailRegisterIxo")}};
  copyTexts(data, p, {"dob", "gender", "fullName"});
  copyTexts(data, p, kResidential);
  copyTexts(data, p, kCurrent);
  data["createdDate"] = lead.createdAt;
  data["updatedDate"] = lead.updatedAt;
  data["accountNumber"] = lead.accountNumber;
  data["caStatus"] = "";
  data["alCode"] = profileText(selection, "vipCode");
  copyTexts(data, p,
            {"receiveAtHomeProvince", "receiveAtHomeProvinceCode", "receiveAtHomeDistrict",
             "receiveAtHomeDistrictCode", "receiveAtHomeWards", "receiveAtHomeWardsCode", "receiveAtHomeDetail",
             "receiveCardBranchCode"});
  data["isRegisterCard"] = optionalFlag(p, "isRegisterCard");
  data["isReceiveAtHome"] = profileFlag(p, "isReceiveAtHome", true);
  copyTexts(data, p, {"cardRegister", "userNameRegisterIxo", "emailRegisterIxo", "daoCode", "introducer"});
  const auto question = profileText(p, "secretQuestion");
  data["secretQuestion"] = question.empty() ? "SQM" : question;
  data["answerQuestion"] = answer;
  data["isXRMEmailExist"] = "";
  // An applicant the bank already holds may have the phone number taken as a user name.
  data["isXRMUserNamelExist"] = lead.isEtb;
  data["isCanRegisterCardVirtual"] = true;
  data["nameInCard"] = profileText(p, "nameInCard");
  data["isRegisterCardVirtual"] = optionalFlag(p, "isRegisterCardVirtual");
  data["onlineFeeAmount"] = profileText(selection, "onlineFeeAmount");
  data["feeCurrency"] = profileText(selection, "feeCurrency");
  data["uses"] = profileText(p, "uses");
  copyTexts(data, p,
            {"receiveCardBranchProvince", "receiveCardBranchProvinceCode", "receiveCardBranchDistrict",
             "receiveCardBranchDistrictCode", "receiveCardBranchName", "receiveCardBranchAddress"});
  data["companyCif"] = "";
  data["isUseCurAddress"] = profileFlag(p, "isUseCurAddress", true);
  copyTexts(data, p, {"pidIssueDate", "pidIssueLoc"});
  return data;
}

}  // namespace ekyc::backend
