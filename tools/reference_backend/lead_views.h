#pragma once

#include "storage.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace ekyc::backend {

struct RegistrationView {
  std::string jwt;
  std::string sessionToConfirmed;
  std::string phoneInput;
  std::string phoneDB;
  std::string phoneT24;
  std::string lastStep;
  std::string type;
};

// "data" of the register, update-phone and registerOTP replies.
nlohmann::ordered_json registrationData(const RegistrationView& view);
// "data" of the step 1 OTP confirmation: the same members after the lead's "id".
nlohmann::ordered_json confirmationData(std::int64_t leadId, const RegistrationView& view);

// "data" of "get-lead" and of "leadInfo"; `answer` is the security answer in the clear.
nlohmann::ordered_json leadInfo41Data(const LeadRecord& lead);
nlohmann::ordered_json leadInfo42Data(const LeadRecord& lead, const std::string& answer);

std::string profileText(const nlohmann::json& profile, const char* key);
bool profileFlag(const nlohmann::json& profile, const char* key, bool fallback);

}  // namespace ekyc::backend
