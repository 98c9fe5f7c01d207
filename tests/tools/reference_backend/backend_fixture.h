#pragma once

#include "reference_backend.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ekyc::backend::test {

using nlohmann::json;

inline constexpr const char* kOtp = "123456";
inline constexpr const char* kRegister = "/user-api/lead-auth/public/api/register";
inline constexpr const char* kUpdatePhone = "/user-api/lead-auth/public/api/update-phone";
inline constexpr const char* kConfirm = "//user-api/lead-auth/public/api/confirmOTP";
inline constexpr const char* kPrivate = "/user-api/lead-auth/private/api/";

struct Reply {
  int status = 0;  // 0: no reply (transport failure)
  std::string body;
  std::string contentType;
  json parsed() const;  // discarded value when the body is not JSON
};

// Keys of a JSON object in their order on the wire.
std::vector<std::string> keysOf(const std::string& objectText, const std::string& member = "");

std::string jpegBytes(std::size_t size = 4096);
// A readable MP4 of `seconds` with a video track (or a sound track only) of `frames` samples
// (-1: 30 a second), padded to `size`.
std::string mp4Bytes(std::size_t size = 16 * 1024, double seconds = 7.0, bool videoTrack = true, int frames = -1);

// A backend on 127.0.0.1 with a free port, a temporary state folder, a fixed OTP and a clock
// the test can move forward.
class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  BackendConfig baseConfig();
  void startBackend(BackendConfig config);
  void restartBackend();
  void advanceClock(std::chrono::milliseconds by) { clockOffsetMs_->fetch_add(by.count()); }

  Reply get(const std::string& path, const std::string& token = "");
  Reply post(const std::string& path, const std::string& body, const std::string& token = "");
  Reply postJson(const std::string& path, const json& body, const std::string& token = "");
  Reply upload(const std::string& path, const std::string& content, const std::string& token,
               const std::string& fileName = "front.jpeg", const std::string& contentType = "file/jpeg",
               const std::string& field = "file");

  json registerApplicant(const std::string& pid, const std::string& phone, const char* path = kRegister);
  Reply confirm(const std::string& pid, const std::string& phone, const std::string& session,
                const std::string& otp = kOtp);
  // Register and confirm: the bearer token.
  std::string signIn(const std::string& pid, const std::string& phone);
  // Moves a signed-in applicant through the steps up to the given code; step 2 takes an
  // ordinary number unless the test has settled it already.
  void completeUpTo(const std::string& token, const std::string& step, bool settleNumber = true);
  json fourPointOneBody();
  json fourPointTwoBody();
  std::string logText() const;

  std::filesystem::path stateDir_;
  std::unique_ptr<ReferenceBackend> backend_;
  BackendConfig config_;

 private:
  std::shared_ptr<std::atomic<long long>> clockOffsetMs_ = std::make_shared<std::atomic<long long>>(0);
};

}  // namespace ekyc::backend::test
