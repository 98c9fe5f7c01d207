#include "token_service.h"

#include "crypto.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ekyc::backend {

namespace {

constexpr std::size_t kMinimumKeyLength = 16;
constexpr std::string_view kHeader = R"({"alg":"HS256","typ":"JWT"})";

std::int64_t epochSeconds(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

TokenService::TokenService(std::string key, std::chrono::seconds lifetime)
    : key_(std::move(key)), lifetime_(lifetime) {
  if (key_.size() < kMinimumKeyLength) throw std::invalid_argument("the token key is too short");
}

std::string TokenService::issue(std::int64_t leadId, std::int64_t epoch,
                                std::chrono::system_clock::time_point now) const {
  const nlohmann::ordered_json payload = {
      {"sub", std::to_string(leadId)},
      {"ep", epoch},
      {"iat", epochSeconds(now)},
      {"exp", epochSeconds(now + lifetime_)},
      {"jti", randomHex(8)},
  };
  const std::string signingInput = base64UrlEncode(kHeader) + "." + base64UrlEncode(payload.dump());
  return signingInput + "." + base64UrlEncode(hmacSha256(key_, signingInput));
}

TokenService::Verified TokenService::verify(std::string_view token,
                                            std::chrono::system_clock::time_point now) const {
  const auto firstDot = token.find('.');
  const auto lastDot = token.rfind('.');
  if (firstDot == std::string_view::npos || firstDot == lastDot) return {};
  const auto signingInput = token.substr(0, lastDot);
  std::string header, payloadText, signature;
  if (!base64UrlDecode(token.substr(0, firstDot), header) ||
      !base64UrlDecode(token.substr(firstDot + 1, lastDot - firstDot - 1), payloadText) ||
      !base64UrlDecode(token.substr(lastDot + 1), signature)) {
    return {};
  }
  if (!constantTimeEquals(signature, hmacSha256(key_, signingInput))) return {Check::BadSignature, 0};
  // Only our own header is accepted, so "alg":"none" and other algorithms never pass.
  if (header != kHeader) return {Check::Malformed, 0};
  const auto payload = nlohmann::json::parse(payloadText, nullptr, false);
  if (!payload.is_object() || !payload.contains("sub") || !payload["sub"].is_string() ||
      !payload.contains("exp") || !payload["exp"].is_number_integer()) {
    return {};
  }
  std::int64_t leadId = 0;
  try {
    leadId = std::stoll(payload["sub"].get<std::string>());
  } catch (const std::exception&) {
    return {};
  }
  const std::int64_t epoch = payload.contains("ep") && payload["ep"].is_number_integer() ? payload["ep"].get<std::int64_t>() : 0;
  if (payload["exp"].get<std::int64_t>() <= epochSeconds(now)) return {Check::Expired, leadId, epoch};
  return {Check::Valid, leadId, epoch};
}

std::string loadOrCreateTokenKey(const std::string& keySetting, const std::filesystem::path& keyFile) {
  if (!keySetting.empty()) {
    if (keySetting.size() < kMinimumKeyLength) throw std::runtime_error("the token key setting is too short");
    return keySetting;
  }
  if (std::filesystem::exists(keyFile)) {
    std::ifstream in(keyFile, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    auto key = trimmed(content.str());
    if (key.size() < kMinimumKeyLength) throw std::runtime_error("the token key file holds too short a key");
    return key;
  }
  if (keyFile.has_parent_path()) std::filesystem::create_directories(keyFile.parent_path());
  const std::string key = randomHex(32);
  {
    std::ofstream out(keyFile, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write the token key file " + keyFile.string());
    out << key << '\n';
  }
  std::filesystem::permissions(keyFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace);
  return key;
}

}  // namespace ekyc::backend
