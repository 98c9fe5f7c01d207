#include "lead_restart.h"

namespace ekyc::backend {

nlohmann::json freshProfile(const ReferenceData& data, const std::string& pid, const std::string& channel,
                            const std::string& partnerCode) {
  auto profile = data.leadProfile(pid);
  profile["channel"] = channel;
  profile["partnerCode"] = partnerCode;
  // A partner's applicant has no personal referrer: the partner code stands in as introducer.
  if (!partnerCode.empty()) {
    profile["daoCode"] = "19655";
    profile["introducer"] = partnerCode;
  }
  return profile;
}

void startLeadAgain(Storage& storage, LeadRecord& lead, nlohmann::json profile) {
  lead.lastStep.clear();
  lead.type = "NORMAL";
  lead.accountNumber.clear();
  lead.profile = std::move(profile);
  lead.tokenEpoch += 1;
  storage.closeAllOtpSessions(lead.id);
}

}  // namespace ekyc::backend
