// Step 4 submits: additional information (4.1) and services (4.2).
#include "crypto.h"
#include "lead_progress.h"
#include "router.h"
#include "text_checks.h"

#include <algorithm>
#include <array>

namespace ekyc::backend {

namespace {

constexpr std::array<const char*, 5> kUses = {"OTHER", "SALARY", "NATIONAL_PAYMENT", "INTERNATIONAL_PAYMENT",
                                              "CASH_FLOW"};

constexpr std::array<const char*, 16> kFourPointOneTexts = {
    "gender",          "residentialProvince",     "residentialProvinceCode", "residentialDistrict",
    "residentialDistrictCode", "residentialWard", "residentialWardCode",     "residentialAddress",
    "currentProvince", "currentDistrict",         "currentWard",             "currentProvinceCode",
    "currentDistrictCode", "currentWardCode",     "currentAddress",          "uses"};

constexpr std::array<const char*, 21> kFourPointTwoTexts = {
    "answerQuestion",           "cardRegister",           "daoCode",
    "email",                    "emailRegisterIxo",       "receiveAtHomeDetail",
    "receiveAtHomeDistrict",    "receiveAtHomeDistrictCode", "receiveAtHomeProvince",
    "receiveAtHomeProvinceCode", "receiveAtHomeWards",    "receiveAtHomeWardsCode",
    "receiveCardBranchCode",    "secretQuestion",         "userNameRegisterIxo",
    "receiveCardBranchAddress", "receiveCardBranchProvince", "receiveCardBranchProvinceCode",
    "receiveCardBranchDistrict", "receiveCardBranchDistrictCode", "receiveCardBranchName"};

constexpr std::array<const char*, 3> kFourPointTwoFlags = {"isReceiveAtHome", "isRegisterCard",
                                                           "isRegisterCardVirtual"};

// Reads every listed member strictly before anything is checked or stored.
template <std::size_t N>
nlohmann::json readTexts(const JsonBody& body, const std::array<const char*, N>& keys) {
  nlohmann::json values = nlohmann::json::object();
  for (const char* key : keys) values[key] = body.text(key);
  return values;
}

// The keys of one address in a request: names and codes of its province, district and ward.
struct AddressKeys {
  const char *province, *provinceCode, *district, *districtCode, *ward, *wardCode;
};
constexpr AddressKeys kResidential{"residentialProvince", "residentialProvinceCode", "residentialDistrict",
                                   "residentialDistrictCode", "residentialWard", "residentialWardCode"};
constexpr AddressKeys kCurrent{"currentProvince", "currentProvinceCode", "currentDistrict",
                               "currentDistrictCode", "currentWard", "currentWardCode"};
constexpr AddressKeys kDelivery{"receiveAtHomeProvince", "receiveAtHomeProvinceCode", "receiveAtHomeDistrict",
                                "receiveAtHomeDistrictCode", "receiveAtHomeWards", "receiveAtHomeWardsCode"};

// The codes name a ward of a district of a province, and the names are theirs: the names
// are what the account's address will read.
bool knownAddress(const BackendContext& ctx, const nlohmann::json& v, const AddressKeys& keys) {
  const auto names = ctx.data.findAddress(v[keys.provinceCode], v[keys.districtCode], v[keys.wardCode]);
  return names && names->province == v[keys.province] && names->district == v[keys.district] &&
         names->ward == v[keys.ward];
}

}  // namespace

void addStepFourRoutes(Router& router) {
  auto& ctx = router.context();

  router.post("user-api/lead-auth/private/api/additional/information", Access::Private, [&ctx](Exchange& ex) {
    const auto body = ex.jsonBody(ctx.config.maxJsonBodyBytes);
    auto v = readTexts(body, kFourPointOneTexts);
    v["isUSCitizen"] = body.flag("isUSCitizen");
    v["isUseCurAddress"] = body.flag("isUseCurAddress");
    auto& lead = ex.currentLead();
    requireStep(lead, "3-3");
    if (v["gender"] != "0" && v["gender"] != "1") {
      ex.failure("INF-01", "Vui lòng chọn giới tính.");
      return;
    }
    if (std::find(kUses.begin(), kUses.end(), v["uses"].get<std::string>()) == kUses.end()) {
      ex.failure("INF-02", "Mục đích sử dụng tài khoản không hợp lệ.");
      return;
    }
    if (!knownAddress(ctx, v, kResidential)) {
      ex.failure("INF-03", "Địa chỉ thường trú không hợp lệ, vui lòng chọn lại.");
      return;
    }
    if (!v["isUseCurAddress"].get<bool>() &&
        !knownAddress(ctx, v, kCurrent)) {
      ex.failure("INF-04", "Địa chỉ hiện tại không hợp lệ, vui lòng chọn lại.");
      return;
    }
    lead.profile.update(v);
    advanceTo(lead, "4-1");
    saveLead(ctx.storage, lead, ex.now);
    ex.success("INF-00", "Cập nhật thông tin bổ sung thành công");
  });

  router.post("user-api/lead-auth/private/api/stepFourSubmit", Access::Private, [&ctx](Exchange& ex) {
    const auto body = ex.jsonBody(ctx.config.maxJsonBodyBytes);
    auto v = readTexts(body, kFourPointTwoTexts);
    for (const char* key : kFourPointTwoFlags) v[key] = body.flag(key);
    auto& lead = ex.currentLead();
    requireStep(lead, "4-1");
    const bool wantsCard = v["isRegisterCard"].get<bool>();
    if (!ctx.data.findBranch(v["receiveCardBranchCode"])) {
      ex.failure("SVC-01", "Vui lòng chọn chi nhánh giao dịch.");
      return;
    }
    if (!isUserName(v["userNameRegisterIxo"].get<std::string>())) {
      ex.failure("SVC-02", "Tên đăng nhập phải từ 6 đến 50 ký tự gồm chữ, số và @ _ . -");
      return;
    }
    if (!isEmailAddress(v["emailRegisterIxo"].get<std::string>())) {
      ex.failure("SVC-03", "Địa chỉ email không hợp lệ.");
      return;
    }
    if (wantsCard) {
      if (!ctx.data.card(v["cardRegister"])) {
        ex.failure("SVC-04", "Vui lòng chọn một loại thẻ.");
        return;
      }
      if (v["secretQuestion"] != "SQM" && v["secretQuestion"] != "SQS") {
        ex.failure("SVC-05", "Câu hỏi bảo mật không hợp lệ.");
        return;
      }
      if (v["answerQuestion"].get<std::string>().empty()) {
        ex.failure("SVC-06", "Vui lòng nhập câu trả lời.");
        return;
      }
      if (v["isReceiveAtHome"].get<bool>() &&
          (v["receiveAtHomeDetail"].get<std::string>().empty() ||
           !knownAddress(ctx, v, kDelivery))) {
        ex.failure("SVC-07", "Địa chỉ nhận thẻ không hợp lệ, vui lòng kiểm tra lại.");
        return;
      }
    }
    // The security answer is a secret: it is kept only encrypted.
    const auto answer = v["answerQuestion"].get<std::string>();
    v.erase("answerQuestion");
    v["answerQuestionSealed"] = answer.empty() ? "" : sealText(ctx.sealingKey, answer);
    lead.profile.update(v);
    advanceTo(lead, "4-2");
    saveLead(ctx.storage, lead, ex.now);
    ex.success("SVC-00", "Đăng ký dịch vụ thành công");
  });
}

}  // namespace ekyc::backend
