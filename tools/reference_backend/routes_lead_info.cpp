// Step 4 reads: the lead in its two shapes, the province tree, the cards and referrer codes.
#include "crypto.h"
#include "lead_views.h"
#include "router.h"

namespace ekyc::backend {

namespace {

using nlohmann::ordered_json;

std::string securityAnswer(const BackendContext& ctx, const LeadRecord& lead) {
  std::string answer;
  const auto sealed = profileText(lead.profile, "answerQuestionSealed");
  if (!sealed.empty() && !openText(ctx.sealingKey, sealed, answer)) answer.clear();
  return answer;
}

ordered_json emptyDao() {
  ordered_json data = {{"id", 0}, {"name", ""}};
  for (const char* key : {"area", "deliveryPoint", "deptLevel", "deptParent", "misId", "HHCompany", "HHBName",
                          "LDCoCode"}) {
    data[key] = "";
  }
  return data;
}

}  // namespace

void addLeadInfoRoutes(Router& router) {
  auto& ctx = router.context();

  router.get("user-api/lead-auth/private/api/get-lead", Access::Private, [](Exchange& ex) {
    ex.success("LEAD-00", "Lấy thông tin khách hàng thành công", leadInfo41Data(ex.currentLead()));
  });

  router.get("user-api/lead-auth/private/api/leadInfo", Access::Private, [&ctx](Exchange& ex) {
    const auto& lead = ex.currentLead();
    ex.success("LEAD-00", "Lấy thông tin khách hàng thành công", leadInfo42Data(lead, securityAnswer(ctx, lead)));
  });

  // Public, as the client fetches it like the other static lists; it has no "path" or "requestId".
  router.get("user-api/static/province/find-all", Access::Public, [&ctx](Exchange& ex) {
    const auto hasBranch = ex.queryValue("hasBranch");
    if (hasBranch != "true" && hasBranch != "false") {
      throw ReplyError(400, "REQ-04", "Tham số \"hasBranch\" phải là true hoặc false");
    }
    ex.send(ordered_json{{"status", "SUCCESS"},
                         {"code", "PRV-00"},
                         {"message", "Lấy danh sách tỉnh thành thành công"},
                         {"data", {{"provinceInfos", ctx.data.provinces(hasBranch == "true")}}}});
  });

  router.get("user-api/lead-auth/private/api/cardInfo", Access::Private, [&ctx](Exchange& ex) {
    ex.success("CARD-00", "Lấy danh sách thẻ thành công", ordered_json{{"cards", ctx.data.cardsFor(ex.currentLead().pid)}});
  });

  router.get("user-api/lead-auth/private/api/daoInfo", Access::Private, [&ctx](Exchange& ex) {
    const auto code = ex.queryValue("daoNumber");
    if (const auto dao = ctx.data.dao(code)) {
      ex.success("DAO-00", "Tìm thấy mã giới thiệu", *dao);
    } else {
      // Not a failure: the client shows its own field error when the name is empty.
      ex.success("DAO-01", "Không tìm thấy mã giới thiệu", emptyDao());
    }
  });
}

}  // namespace ekyc::backend
