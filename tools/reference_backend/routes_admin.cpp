// Loopback-only controls for tests: forced faults per path and a lead's progress.
#include "lead_progress.h"
#include "router.h"
#include "step_codes.h"

#include <httplib.h>

namespace ekyc::backend {

namespace {

using nlohmann::ordered_json;

ordered_json ruleList(const ScenarioControls& scenarios) {
  ordered_json list = ordered_json::array();
  for (const auto& rule : scenarios.list()) list.push_back(scenarioRuleToJson(rule));
  return list;
}

}  // namespace

void addAdminRoutes(Router& router) {
  auto& ctx = router.context();

  router.get("__admin/scenarios", Access::Admin, [&ctx](Exchange& ex) {
    ex.success("ADM-00", "Danh sách kịch bản", ordered_json{{"rules", ruleList(ctx.scenarios)}});
  });

  router.post("__admin/scenarios", Access::Admin, [&ctx](Exchange& ex) {
    auto json = nlohmann::json::parse(ex.request.body, nullptr, false);
    auto parsed = scenarioRuleFromJson(json);
    if (!parsed.rule) throw ReplyError(400, "ADM-01", parsed.error);
    ctx.scenarios.set(*parsed.rule);
    ex.success("ADM-00", "Đã đặt kịch bản", ordered_json{{"rules", ruleList(ctx.scenarios)}});
  });

  router.post("__admin/scenarios/clear", Access::Admin, [&ctx](Exchange& ex) {
    const auto path = ex.request.get_param_value("path");
    if (path.empty()) {
      ctx.scenarios.clear();
    } else {
      ctx.scenarios.remove(path);
    }
    ex.success("ADM-00", "Đã xóa kịch bản", ordered_json{{"rules", ruleList(ctx.scenarios)}});
  });

  // Puts a registered applicant at a given step, to try resume navigation without the screens.
  router.post("__admin/lead", Access::Admin, [&ctx](Exchange& ex) {
    const auto body = ex.jsonBody(ctx.config.maxJsonBodyBytes);
    const auto pid = body.text("pid");
    const auto lastStep = body.text("lastStep");
    const auto type = body.text("type");
    if (stepRank(lastStep) < 0) throw ReplyError(400, "ADM-02", "Mã bước không hợp lệ");
    auto lead = ctx.storage.leadByPid(pid);
    if (!lead) throw ReplyError(404, "ADM-03", "Không tìm thấy khách hàng");
    // As on the routes: an opened account keeps its step and its special number.
    requireOpenLead(*lead);
    lead->lastStep = lastStep;
    lead->type = type.empty() ? "NORMAL" : type;
    saveLead(ctx.storage, *lead, ex.now);
    ex.success("ADM-00", "Đã cập nhật khách hàng",
               ordered_json{{"id", lead->id}, {"lastStep", lead->lastStep}, {"type", lead->type}});
  });
}

}  // namespace ekyc::backend
