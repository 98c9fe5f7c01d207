#include "lead_progress.h"

#include "exchange.h"
#include "step_codes.h"
#include "time_text.h"

namespace ekyc::backend {

void requireStep(const LeadRecord& lead, const std::string& step) {
  if (!hasReached(lead.lastStep, step)) {
    throw ReplyError(200, "LEAD-11", "Quý khách vui lòng hoàn thành bước trước để tiếp tục.");
  }
}

void requireOpenLead(const LeadRecord& lead) {
  if (lead.status != kCompletedStatus) return;
  // "data" goes with it: some of the refused replies are read strictly by the client.
  throw ReplyError(200, "LEAD-12",
                   "Hồ sơ mở tài khoản của Quý khách đã hoàn tất, thông tin đăng ký không thể thay đổi.",
                   nlohmann::ordered_json::object());
}

void advanceTo(LeadRecord& lead, const std::string& step) { lead.lastStep = laterStep(lead.lastStep, step); }

bool saveLead(Storage& storage, LeadRecord& lead, std::chrono::system_clock::time_point now) {
  lead.updatedAt = isoTime(now);
  return storage.updateLead(lead);
}

}  // namespace ekyc::backend
