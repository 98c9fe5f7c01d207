#pragma once

#include "logger.h"
#include "storage.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace ekyc::backend {

// Codes of the registration, of a change of phone, and of the final confirmation.
inline constexpr const char* kRegisterPurpose = "REGISTER";
inline constexpr const char* kPhoneChangePurpose = "PHONE_CHANGE";
inline constexpr const char* kFinalPurpose = "FINAL";

struct OtpSettings {
  std::chrono::milliseconds lifetime{180000};
  int maxWrongAttempts = 5;
  bool developmentMode = false;  // writes each code to the log
  std::string fixedCode;         // development mode only
  int issueLimit = 5;            // codes per lead and per phone for one purpose within the window
  std::chrono::seconds issueWindow{3600};
};

class OtpService {
 public:
  enum class Check { Accepted, Wrong, Expired, TooManyAttempts, UnknownSession };
  struct Result {
    Check check = Check::UnknownSession;
    std::string phone;
  };

  OtpService(Storage& storage, Logger& logger, std::string hashKey, OtpSettings settings);

  struct Issued {
    std::string sessionId;  // empty: refused, the lead or the phone has had its share of codes
    std::chrono::minutes retryIn{0};  // when refused: until the next code may be sent, rounded up
  };

  // Sends a new code for the lead (here: stores it) and returns the session identifier.
  // Earlier sessions of the same purpose stop working. A new session is a fresh budget of
  // wrong codes, so the number of codes per lead and per phone is limited as well; a refusal
  // leaves the earlier session working.
  Issued issue(std::int64_t leadId, const std::string& purpose, const std::string& phone,
               std::chrono::system_clock::time_point now);
  Result verify(const std::string& sessionId, std::int64_t leadId, const std::string& purpose,
                const std::string& code, std::chrono::system_clock::time_point now);
  // Whether `code` is the one of the lead's session, which is already closed: a client repeating
  // the request whose answer it lost. A wrong code counts against the session as in `verify`, so
  // a session locked by wrong codes answers false. Expiry does not matter: the code was taken in
  // time when it was first sent.
  bool repeatsUsedCode(const std::string& sessionId, std::int64_t leadId, const std::string& purpose,
                       const std::string& code);

 private:
  std::string hashOf(const std::string& sessionId, const std::string& code) const;

  Storage& storage_;
  Logger& logger_;
  std::string hashKey_;
  OtpSettings settings_;
};

}  // namespace ekyc::backend
