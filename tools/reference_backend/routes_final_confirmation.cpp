// The end of step 4: the final OTP and the opening of the account.
#include "crypto.h"
#include "lead_progress.h"
#include "lead_views.h"
#include "otp_replies.h"
#include "router.h"
#include "step_codes.h"
#include "time_text.h"

#include <cstdio>
#include <stdexcept>

namespace ekyc::backend {

namespace {

using nlohmann::ordered_json;

constexpr const char* kPurpose = "FINAL";
constexpr auto kFeeHoldingTime = std::chrono::hours(72);

std::string joined(std::initializer_list<std::string> parts) {
  std::string out;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += ", ";
    out += part;
  }
  return out;
}

std::string padded(std::int64_t value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
  return text;
}

ordered_json finishData(const BackendContext& ctx, const LeadRecord& lead, const std::string& sessionId,
                        std::chrono::system_clock::time_point now) {
  const auto& p = lead.profile;
  const auto selection = p.value("selection", nlohmann::json::object());
  const auto feeText = profileText(selection, "onlineFeeAmount");
  const bool hasFee = !feeText.empty() && feeText != "0";
  const bool wantsCard = profileFlag(p, "isRegisterCard", false);
  std::string cardName;
  if (const auto card = ctx.data.card(profileText(p, "cardRegister")); wantsCard && card) {
    cardName = card->value("title", "");
  }
  const auto addressBranch =
      joined({profileText(p, "receiveCardBranchName"), profileText(p, "receiveCardBranchAddress")});
  std::string addressReceiveCard;
  if (!cardName.empty()) {
    addressReceiveCard = profileFlag(p, "isReceiveAtHome", true)
                             ? joined({profileText(p, "receiveAtHomeDetail"), profileText(p, "receiveAtHomeWards"),
                                       profileText(p, "receiveAtHomeDistrict"),
                                       profileText(p, "receiveAtHomeProvince")})
                             : addressBranch;
  }
  return {{"code", "00"},
          {"message", "Mở tài khoản thành công"},
          {"status", "SUCCESS"},
          {"cif", padded(10'000'000 + lead.id, 8)},
          // An ordinary number is assigned later and sent to the applicant's phone.
          {"accountNumber", lead.accountNumber},
          {"debitCardNumber", ""},
          {"dovUserName", profileText(p, "userNameRegisterIxo")},
          {"dovReason", ""},
          {"fee", hasFee ? feeText : ""},
          {"registerFATCAStatus", "SUCCESS"},
          {"updateCifStatus", "SUCCESS"},
          {"dovStatus", "SUCCESS"},
          {"van", hasFee ? "968" + padded(lead.id, 9) : ""},
          {"holdStatus", hasFee ? "HOLD" : ""},
          {"timeOfHolding", hasFee ? displayTime(now + kFeeHoldingTime) : ""},
          {"accountNumberTransactionId", "FT" + padded(lead.id, 6) + randomHex(4)},
          {"sessionId", sessionId},
          {"fullName", profileText(p, "fullName")},
          {"cardName", cardName},
          {"addressBranch", addressBranch},
          {"addressReceiveCard", addressReceiveCard}};
}

// The account is open. A repeat of the confirmation that opened it (same session, same code:
// the client lost the answer on the way) gets that answer again, so the applicant still reaches
// the end; anything else is refused as on every other route.
void answerRepeatedConfirmation(BackendContext& ctx, Exchange& ex, const LeadRecord& lead, const std::string& session,
                                const std::string& code) {
  const auto& stored = lead.profile.value("finish", nlohmann::json::object());
  Storage::Transaction transaction(ctx.storage);
  const bool repeat = !session.empty() && stored.value("sessionId", "") == session &&
                      ctx.otp.repeatsUsedCode(session, lead.id, kPurpose, code);
  transaction.commit();  // a wrong code counts here too
  if (!repeat) requireOpenLead(lead);
  // Stored without its order: the members go out in the order of the first answer.
  ordered_json data = finishData(ctx, lead, session, ex.now);
  for (auto& [key, value] : data.items()) {
    if (const auto found = stored.find(key); found != stored.end()) value = *found;
  }
  ex.success("FIN-00", "Mở tài khoản thành công", data);
}

}  // namespace

void addFinalConfirmationRoutes(Router& router) {
  auto& ctx = router.context();

  router.post("user-api/lead-auth/private/api/registerOTP", Access::Private, [&ctx](Exchange& ex) {
    auto& lead = ex.currentLead();
    if (!hasReached(lead.lastStep, "4-2")) {
      // Read strictly by the client: "data" goes with the refusal too.
      ex.failure("LEAD-11", "Quý khách vui lòng hoàn thành bước trước để tiếp tục.", registrationData({}));
      return;
    }
    const auto issued = ctx.otp.issue(lead.id, kPurpose, lead.phone, ex.now);
    if (issued.sessionId.empty()) throw otpIssueRefusal(issued.retryIn);
    RegistrationView view;
    view.sessionToConfirmed = issued.sessionId;
    view.phoneInput = lead.phone;
    view.phoneT24 = lead.phone;
    view.lastStep = lead.lastStep;
    view.type = lead.type;
    ex.success("OTP-05", "Mã OTP đã được gửi về số điện thoại " + lead.phone, registrationData(view));
  });

  router.post("user-api/lead-auth/private/api/confirmOTP", Access::Private, [&ctx](Exchange& ex) {
    const auto body = ex.jsonBody(ctx.config.maxJsonBodyBytes);
    const auto session = body.text("sessionToConfirmed");
    const auto code = body.text("otp");
    auto& lead = ex.currentLead();
    if (lead.status == kCompletedStatus) {
      answerRepeatedConfirmation(ctx, ex, lead, session, code);
      return;
    }
    // The code is used up only together with the opening of the account.
    Storage::Transaction transaction(ctx.storage);
    const auto result = ctx.otp.verify(session, lead.id, kPurpose, code, ex.now);
    if (result.check != OtpService::Check::Accepted) {
      transaction.commit();  // a wrong code counts
      throw otpRejection(result.check);
    }
    const auto data = finishData(ctx, lead, session, ex.now);
    lead.status = kCompletedStatus;
    lead.profile["finish"] = data;
    if (!saveLead(ctx.storage, lead, ex.now)) throw std::runtime_error("the opened account could not be stored");
    transaction.commit();
    ex.success("FIN-00", "Mở tài khoản thành công", data);
  }, OpenedLead::Answered);
}

}  // namespace ekyc::backend
