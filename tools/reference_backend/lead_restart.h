#pragma once

#include "reference_data.h"
#include "storage.h"

#include <nlohmann/json.hpp>

#include <string>

namespace ekyc::backend {

// What a new lead of this ID number holds before the applicant gives anything: the step 4
// data the bank has for it and where the registration came from.
nlohmann::json freshProfile(const ReferenceData& data, const std::string& pid, const std::string& channel,
                            const std::string& partnerCode);

// Starts the lead again from the registration: nothing gathered so far (pictures and video
// apart, which the caller sets aside) is kept, a held special number is released, and every
// earlier code and token stops working. The caller stores the lead.
void startLeadAgain(Storage& storage, LeadRecord& lead, nlohmann::json profile);

}  // namespace ekyc::backend
