#pragma once

#include "logger.h"
#include "storage.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace ekyc::backend {

struct OtpSettings {
  std::chrono::milliseconds lifetime{180000};
  int maxWrongAttempts = 5;
  bool developmentMode = false;  // writes each code to the log
  std::string fixedCode;         // development mode only
};

class OtpService {
 public:
  enum class Check { Accepted, Wrong, Expired, TooManyAttempts, UnknownSession };
  struct Result {
    Check check = Check::UnknownSession;
    std::string phone;
  };

  OtpService(Storage& storage, Logger& logger, std::string hashKey, OtpSettings settings);

  // Sends a new code for the lead (here: stores it) and returns the session identifier.
  // Earlier sessions of the same purpose stop working.
  std::string issue(std::int64_t leadId, const std::string& purpose, const std::string& phone,
                    std::chrono::system_clock::time_point now);
  Result verify(const std::string& sessionId, std::int64_t leadId, const std::string& purpose,
                const std::string& code, std::chrono::system_clock::time_point now);

 private:
  std::string hashOf(const std::string& sessionId, const std::string& code) const;

  Storage& storage_;
  Logger& logger_;
  std::string hashKey_;
  OtpSettings settings_;
};

}  // namespace ekyc::backend
