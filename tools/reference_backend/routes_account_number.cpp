// Step 2: special number search, choice and release.
#include "lead_progress.h"
#include "router.h"
#include "step_codes.h"
#include "time_text.h"

#include <algorithm>
#include <set>

namespace ekyc::backend {

namespace {

using nlohmann::ordered_json;

ordered_json dataItem(const OfferedNumber& n) {
  return {{"account", n.account},         {"onlineFeeAmount", n.onlineFeeAmount},
          {"offlineFeeAmount", n.offlineFeeAmount}, {"feeCurrency", n.feeCurrency},
          {"vatAmount", n.vatAmount},     {"vipCode", n.vipCode}};
}

ordered_json selectionData(const LeadRecord& lead, const nlohmann::json& selection) {
  return {{"id", lead.id},
          {"accountNumber", lead.accountNumber},
          {"status", "HOLD"},
          {"createdDate", selection.value("createdDate", "")},
          {"updatedDate", lead.updatedAt},
          {"alCode", selection.value("vipCode", "")}};
}

// Once step 3 has begun the account number stays as it is; choosing it again is allowed, so an
// applicant who comes back to step 2 can confirm the number and go on.
bool choiceIsFixed(const LeadRecord& lead) { return hasReached(lead.lastStep, "3-0"); }
constexpr const char* kChoiceFixedMessage =
    "Quý khách đã bắt đầu xác thực giấy tờ nên không thể thay đổi số tài khoản đã chọn.";

void releaseChosenNumber(LeadRecord& lead) {
  lead.type = "NORMAL";
  lead.accountNumber.clear();
  lead.profile.erase("selection");
}

}  // namespace

void addAccountNumberRoutes(Router& router) {
  auto& ctx = router.context();

  router.post("user-api/lead-auth/private/api/search/special-account", Access::Private, [&ctx](Exchange& ex) {
    const auto body = ex.jsonBody(ctx.config.maxJsonBodyBytes);
    const auto range = body.text("range");
    const auto suffix = body.text("suffix");
    body.flag("isPhone");
    auto& lead = ex.currentLead();
    requireStep(lead, "1");
    const auto lengths = NumberCatalogue::parseRange(range);
    if (!lengths) {
      ex.failure("ACC-01", "Loại số tài khoản tìm kiếm không hợp lệ.");
      return;
    }
    if (!NumberCatalogue::isValidSuffix(suffix)) {
      ex.failure("ACC-01", "Vui lòng nhập số đuôi mong muốn gồm 1 đến 15 chữ số.");
      return;
    }
    if (!NumberCatalogue::coversAnyLength(*lengths)) {
      ex.failure("ACC-04", "Số tài khoản từ 13 đến 15 ký tự vui lòng đăng ký tại quầy giao dịch của Zabrel.");
      return;
    }
    const auto heldList = ctx.storage.specialNumbersHeldByOthers(lead.id);
    const std::set<std::string> held(heldList.begin(), heldList.end());
    ordered_json groups = ordered_json::object();
    for (int n = NumberCatalogue::kShortest; n <= NumberCatalogue::kLongest; ++n) {
      groups["vip" + std::to_string(n)] = ordered_json::array();
    }
    nlohmann::json offers = nlohmann::json::array();
    const auto found = ctx.catalogue.search(*lengths, suffix, held);
    if (found.empty()) {
      ex.failure("ACC-04", "Không có số tài khoản phù hợp với đuôi số và độ dài đã chọn, vui lòng thử lại.");
      return;
    }
    for (const auto& number : found) {
      auto item = dataItem(number);
      groups["vip" + std::to_string(number.length)].push_back(item);
      offers.push_back(nlohmann::json(item));
    }
    // Only numbers from the applicant's latest search can be chosen.
    lead.profile["offers"] = offers;
    saveLead(ctx.storage, lead, ex.now);
    ex.success("ACC-00", "Tìm kiếm số tài khoản thành công", groups);
  });

  router.post("user-api/lead-auth/private/api/select/special-account", Access::Private, [&ctx](Exchange& ex) {
    const auto body = ex.jsonBody(ctx.config.maxJsonBodyBytes);
    const auto account = body.text("accountNumber");
    const bool isPhone = body.flag("isPhone");
    auto& lead = ex.currentLead();
    requireStep(lead, "1");
    if (choiceIsFixed(lead) && (account != lead.accountNumber || isPhone != (lead.type == "NORMAL"))) {
      ex.failure("ACC-05", kChoiceFixedMessage);
      return;
    }
    if (!isPhone) {
      const auto held = ctx.storage.specialNumbersHeldByOthers(lead.id);
      if (std::find(held.begin(), held.end(), account) != held.end()) {
        ex.failure("ACC-03", "Số tài khoản đã được khách hàng khác lựa chọn, vui lòng chọn số khác.");
        return;
      }
    }
    nlohmann::json selection;
    if (isPhone) {
      if (account != lead.phone) {
        ex.failure("ACC-02", "Số tài khoản phải trùng với số điện thoại đã đăng ký.");
        return;
      }
      selection = {{"account", account}, {"onlineFeeAmount", "0"}, {"offlineFeeAmount", "0"},
                   {"feeCurrency", "VND"}, {"vatAmount", 0.0}, {"vipCode", "PHONE"}};
    } else {
      for (const auto& offer : lead.profile.value("offers", nlohmann::json::array())) {
        if (offer.value("account", "") == account) selection = offer;
      }
      if (selection.is_null()) {
        ex.failure("ACC-02", "Số tài khoản không nằm trong danh sách gợi ý, vui lòng tìm kiếm lại.");
        return;
      }
    }
    selection["isPhone"] = isPhone;
    selection["createdDate"] = isoTime(ex.now);
    lead.type = isPhone ? "NORMAL" : "SPECIAL";
    lead.accountNumber = account;
    lead.profile["selection"] = selection;
    advanceTo(lead, "2");
    if (!saveLead(ctx.storage, lead, ex.now)) {
      ex.failure("ACC-03", "Số tài khoản đã được khách hàng khác lựa chọn, vui lòng chọn số khác.");
      return;
    }
    ex.success("ACC-00", "Chọn số tài khoản thành công", selectionData(lead, selection));
  });

  router.post("user-api/lead-auth/private/api/un-selected/special-account", Access::Private, [&ctx](Exchange& ex) {
    auto& lead = ex.currentLead();
    requireStep(lead, "1");
    if (choiceIsFixed(lead) && !lead.accountNumber.empty()) {
      ex.failure("ACC-05", kChoiceFixedMessage);
      return;
    }
    releaseChosenNumber(lead);
    advanceTo(lead, "2");
    saveLead(ctx.storage, lead, ex.now);
    ex.success("ACC-00", "Quý khách sẽ được cấp số tài khoản thông thường");
  });
}

}  // namespace ekyc::backend
