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

void advanceTo(LeadRecord& lead, const std::string& step) { lead.lastStep = laterStep(lead.lastStep, step); }

bool saveLead(Storage& storage, LeadRecord& lead, std::chrono::system_clock::time_point now) {
  lead.updatedAt = isoTime(now);
  return storage.updateLead(lead);
}

}  // namespace ekyc::backend
