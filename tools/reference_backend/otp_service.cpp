#include "otp_service.h"

#include "crypto.h"
#include "time_text.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ekyc::backend {

namespace {

constexpr std::size_t kCodeLength = 6;

OtpIssueCount combined(const OtpIssueCount& a, const OtpIssueCount& b) {
  if (a.count == 0) return b;
  if (b.count == 0) return a;
  return {a.count + b.count, std::min(a.firstIssuedAtMs, b.firstIssuedAtMs)};
}

}  // namespace

OtpService::OtpService(Storage& storage, Logger& logger, std::string hashKey, OtpSettings settings)
    : storage_(storage), logger_(logger), hashKey_(std::move(hashKey)), settings_(std::move(settings)) {}

std::string OtpService::hashOf(const std::string& sessionId, const std::string& code) const {
  return toHex(hmacSha256(hashKey_, "otp:" + sessionId + ":" + code));
}

OtpService::Issued OtpService::issue(std::int64_t leadId, const std::string& purpose, const std::string& phone,
                                     std::chrono::system_clock::time_point now) {
  const auto windowStart = epochMillis(now - settings_.issueWindow);
  // A change of phone is a registration under another number: one budget for both.
  std::vector<std::string> budget{purpose};
  if (purpose == kRegisterPurpose) budget.push_back(kPhoneChangePurpose);
  if (purpose == kPhoneChangePurpose) budget.push_back(kRegisterPurpose);
  OtpIssueCount byLead, byPhone;
  for (const auto& counted : budget) {
    byLead = combined(byLead, storage_.otpIssuesToLead(leadId, counted, windowStart));
    byPhone = combined(byPhone, storage_.otpIssuesToPhone(phone, counted, windowStart));
  }
  // A refusal lasts until the earliest code that holds a limit leaves the window.
  std::optional<std::chrono::milliseconds> wait;
  for (const auto& sent : {byLead, byPhone}) {
    if (sent.count < settings_.issueLimit) continue;
    const auto left = std::chrono::milliseconds(sent.firstIssuedAtMs - windowStart);
    wait = std::max(wait.value_or(left), left);
  }
  if (wait) return {"", std::chrono::ceil<std::chrono::minutes>(*wait)};
  storage_.closeOtpSessions(leadId, purpose);
  const std::string code =
      settings_.developmentMode && !settings_.fixedCode.empty() ? settings_.fixedCode : randomDigits(kCodeLength);
  OtpSessionRecord session;
  session.id = randomHex(16);
  session.leadId = leadId;
  session.purpose = purpose;
  session.phone = phone;
  session.codeHash = hashOf(session.id, code);
  session.issuedAtMs = epochMillis(now);
  session.expiresAtMs = epochMillis(now + settings_.lifetime);
  storage_.insertOtpSession(session);
  if (settings_.developmentMode) {
    logger_.write(Logger::kDevOtp, "lead=" + std::to_string(leadId) + " purpose=" + purpose + " session=" +
                                       session.id + " code=" + code);
  }
  return {session.id};
}

OtpService::Result OtpService::verify(const std::string& sessionId, std::int64_t leadId, const std::string& purpose,
                                      const std::string& code, std::chrono::system_clock::time_point now) {
  const auto session = storage_.otpSession(sessionId);
  if (!session || session->leadId != leadId || session->purpose != purpose) return {Check::UnknownSession, ""};
  if (session->attempts >= settings_.maxWrongAttempts) return {Check::TooManyAttempts, session->phone};
  if (session->closed) return {Check::UnknownSession, ""};
  if (epochMillis(now) >= session->expiresAtMs) return {Check::Expired, session->phone};
  if (constantTimeEquals(hashOf(sessionId, code), session->codeHash)) {
    storage_.updateOtpSession(sessionId, session->attempts, true);
    return {Check::Accepted, session->phone};
  }
  const int attempts = session->attempts + 1;
  const bool locked = attempts >= settings_.maxWrongAttempts;
  storage_.updateOtpSession(sessionId, attempts, locked);
  return {locked ? Check::TooManyAttempts : Check::Wrong, session->phone};
}

bool OtpService::repeatsUsedCode(const std::string& sessionId, std::int64_t leadId, const std::string& purpose,
                                 const std::string& code) {
  const auto session = storage_.otpSession(sessionId);
  if (!session || session->leadId != leadId || session->purpose != purpose || !session->closed) return false;
  if (session->attempts >= settings_.maxWrongAttempts) return false;
  if (constantTimeEquals(hashOf(sessionId, code), session->codeHash)) return true;
  storage_.updateOtpSession(sessionId, session->attempts + 1, true);
  return false;
}

}  // namespace ekyc::backend
