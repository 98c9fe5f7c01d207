#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace ekyc::backend {

// Plain log lines "PREFIX: text". Callers never pass a token, an OTP or a password; the one
// exception is the development-mode "DEV_OTP" line. Text can come from a caller (a decoded
// request path), so control characters are written escaped: one write is always one line.
class Logger {
 public:
  static constexpr std::string_view kStart = "BACKEND_START";
  static constexpr std::string_view kRequest = "REQUEST";
  static constexpr std::string_view kResponse = "RESPONSE";
  static constexpr std::string_view kScenario = "SCENARIO";
  static constexpr std::string_view kDevOtp = "DEV_OTP";
  static constexpr std::string_view kError = "ERROR";

  // Past `maxBytes` the log moves to "<file>.1" (replacing an older one) and starts afresh,
  // so it takes at most twice that of the state folder.
  Logger(const std::filesystem::path& file, bool alsoStderr, std::uintmax_t maxBytes = 64ULL * 1024 * 1024);

  void write(std::string_view prefix, std::string_view text);

  // Control characters as \n, \r, \t or \xNN and a backslash as \\; everything else unchanged.
  static std::string escaped(std::string_view text);

 private:
  void open();

  std::mutex mutex_;
  std::filesystem::path path_;
  std::ofstream file_;
  bool alsoStderr_;
  std::uintmax_t maxBytes_;
  std::uintmax_t written_ = 0;
};

}  // namespace ekyc::backend
