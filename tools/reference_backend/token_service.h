#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ekyc::backend {

// Bearer tokens in the compact JWT form, signed with HMAC-SHA256.
class TokenService {
 public:
  enum class Check { Valid, Malformed, BadSignature, Expired };
  struct Verified {
    Check check = Check::Malformed;
    std::int64_t leadId = 0;
    std::int64_t epoch = 0;  // the lead's token epoch when it was issued
  };

  TokenService(std::string key, std::chrono::seconds lifetime);

  std::string issue(std::int64_t leadId, std::int64_t epoch, std::chrono::system_clock::time_point now) const;
  Verified verify(std::string_view token, std::chrono::system_clock::time_point now) const;

 private:
  std::string key_;
  std::chrono::seconds lifetime_;
};

// The key given as a setting, else the key file's content; a missing file is created with a
// fresh random key readable by its owner only, so that tokens survive a restart.
std::string loadOrCreateTokenKey(const std::string& keySetting, const std::filesystem::path& keyFile);

}  // namespace ekyc::backend
