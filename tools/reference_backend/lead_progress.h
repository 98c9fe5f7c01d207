#pragma once

#include "storage.h"

#include <chrono>
#include <string>

namespace ekyc::backend {

// A "FAIL" reply (HTTP 200) unless the lead has completed the given step.
void requireStep(const LeadRecord& lead, const std::string& step);
// A "FAIL" reply (HTTP 200) once the lead's account is open: nothing of it changes any more,
// so its special number, card pictures and step 4 answers stay those of the opened account.
void requireOpenLead(const LeadRecord& lead);
void advanceTo(LeadRecord& lead, const std::string& step);
// Stores the lead with a fresh update time; false when its special number is held by another.
bool saveLead(Storage& storage, LeadRecord& lead, std::chrono::system_clock::time_point now);

}  // namespace ekyc::backend
