// Step 1: register, update-phone and the public OTP confirmation.
#include "envelope.h"
#include "lead_progress.h"
#include "lead_restart.h"
#include "lead_views.h"
#include "otp_replies.h"
#include "router.h"
#include "text_checks.h"
#include "time_text.h"
#include "uploads.h"

namespace ekyc::backend {

namespace {

constexpr const char* kPurpose = kRegisterPurpose;
// kPhoneChangePurpose: a code sent to a new phone for an ID number on record; the phone on
// record changes only once it is confirmed.

struct Applicant {
  std::string phone;
  std::string pid;
  std::string channel;
  std::string partnerCode;
};

Applicant readApplicant(const JsonBody& body) {
  return {body.text("phone"), body.text("pid"), body.text("channel"), body.text("partnerCode")};
}

// A registration reply always carries "data": the client reads it strictly.
void refuse(Exchange& ex, const std::string& code, const std::string& message) {
  ex.failure(code, message, registrationData({}));
}

bool validApplicant(Exchange& ex, const Applicant& a) {
  if (!isPhoneNumber(a.phone)) {
    refuse(ex, "REG-01", "Định dạng số điện thoại không đúng, vui lòng thử lại.");
    return false;
  }
  if (!isIdNumber(a.pid)) {
    refuse(ex, "REG-02", "Số CMND/CCCD không đúng định dạng, vui lòng nhập 9 hoặc 12 chữ số.");
    return false;
  }
  return true;
}

nlohmann::json freshProfile(BackendContext& ctx, const Applicant& a) {
  return freshProfile(ctx.data, a.pid, a.channel, a.partnerCode);
}

LeadRecord findOrCreateLead(BackendContext& ctx, const Applicant& a, const std::string& phone, bool isEtb,
                            std::chrono::system_clock::time_point now) {
  if (auto lead = ctx.storage.leadByPid(a.pid)) return *lead;
  LeadRecord lead;
  lead.pid = a.pid;
  lead.phone = phone;
  lead.isEtb = isEtb;
  lead.createdAt = lead.updatedAt = isoTime(now);
  lead.profile = freshProfile(ctx, a);
  return ctx.storage.insertLead(std::move(lead));
}

void sendCode(BackendContext& ctx, Exchange& ex, const LeadRecord& lead, const char* purpose, const std::string& to,
              const Applicant& a, const std::string& code, const std::string& message) {
  const auto issued = ctx.otp.issue(lead.id, purpose, to, ex.now);
  if (issued.sessionId.empty()) throw otpIssueRefusal(issued.retryIn);
  RegistrationView view;
  view.sessionToConfirmed = issued.sessionId;
  view.phoneInput = a.phone;
  view.phoneT24 = to;
  ex.success(code, message, registrationData(view));
}

void sendOtp(BackendContext& ctx, Exchange& ex, LeadRecord& lead, const Applicant& a, const std::string& code,
             const std::string& message) {
  saveLead(ctx.storage, lead, ex.now);
  sendCode(ctx, ex, lead, kPurpose, lead.phone, a, code, message);
}

// The new phone's code; the lead itself is untouched until it is confirmed.
void sendPhoneChangeOtp(BackendContext& ctx, Exchange& ex, const LeadRecord& lead, const Applicant& a) {
  sendCode(ctx, ex, lead, kPhoneChangePurpose, a.phone, a, "LEAD-01", "Mã OTP đã được gửi về số điện thoại " + a.phone);
}

void registerApplicant(BackendContext& ctx, Exchange& ex, const Applicant& a) {
  if (const auto phoneOnFile = ctx.data.bankHeldPhone(a.pid)) {
    auto lead = findOrCreateLead(ctx, a, *phoneOnFile, true, ex.now);
    lead.isEtb = true;
    lead.phone = *phoneOnFile;
    sendOtp(ctx, ex, lead, a, "LEAD-09",
            "Quý khách đã có thông tin tại ngân hàng, mã OTP đã được gửi về số điện thoại " + *phoneOnFile);
    return;
  }
  const auto existing = ctx.storage.leadByPid(a.pid);
  if (existing && existing->phone != a.phone) {
    // The client asks again through register for a new code while the change waits.
    if (ctx.storage.hasOpenOtpSession(existing->id, kPhoneChangePurpose, a.phone, epochMillis(ex.now))) {
      requireOpenLead(*existing);
      sendPhoneChangeOtp(ctx, ex, *existing, a);
      return;
    }
    RegistrationView view;
    view.phoneInput = a.phone;
    view.phoneDB = existing->phone;
    ex.success("LEAD-02", "Số CMND/CCCD đã được đăng ký với số điện thoại khác", registrationData(view));
    return;
  }
  auto lead = findOrCreateLead(ctx, a, a.phone, false, ex.now);
  if (ctx.data.continuesWithoutOtp(a.pid)) {
    advanceTo(lead, "1");
    saveLead(ctx.storage, lead, ex.now);
    RegistrationView view;
    view.jwt = ctx.tokens.issue(lead.id, lead.tokenEpoch, ex.now);
    view.phoneInput = a.phone;
    view.phoneT24 = lead.phone;
    view.lastStep = lead.lastStep;
    view.type = lead.type;
    ex.success("LEAD-03", "Đăng ký thành công", registrationData(view));
    return;
  }
  sendOtp(ctx, ex, lead, a, "LEAD-01", "Mã OTP đã được gửi về số điện thoại " + lead.phone);
}

// The pictures and video of a lead that starts again: set aside at once, removed without the
// shared lock.
void discardUploads(BackendContext& ctx, Exchange& ex, std::int64_t leadId) {
  const auto setAside = setAsideUploads(ctx.uploadsDir, leadId, ctx.budget);
  if (!setAside.empty()) ex.withoutSharedLock([&] { removeSetAside(setAside); });
}

// The lead reached through a new phone starts again: nothing gathered under the old phone
// (pictures, answers, the number held) is shown to, or kept for, whoever holds the new one,
// and the old phone's tokens and codes stop working.
void restartUnderNewPhone(BackendContext& ctx, LeadRecord& lead, const Applicant& a) {
  lead.phone = a.phone;
  startLeadAgain(ctx.storage, lead, freshProfile(ctx, a));
}

}  // namespace

void addRegistrationRoutes(Router& router) {
  auto& ctx = router.context();

  router.post("user-api/lead-auth/public/api/register", Access::Public, [&ctx](Exchange& ex) {
    const auto applicant = readApplicant(ex.jsonBody(ctx.config.maxJsonBodyBytes));
    if (validApplicant(ex, applicant)) registerApplicant(ctx, ex, applicant);
  });

  router.post("user-api/lead-auth/public/api/update-phone", Access::Public, [&ctx](Exchange& ex) {
    const auto applicant = readApplicant(ex.jsonBody(ctx.config.maxJsonBodyBytes));
    if (!validApplicant(ex, applicant)) return;
    const auto lead = ctx.storage.leadByPid(applicant.pid);
    if (lead) requireOpenLead(*lead);
    // The number the bank holds for an existing customer changes only at a branch; a lead
    // on another phone changes once the new phone's code is confirmed.
    if (lead && !lead->isEtb && lead->phone != applicant.phone) {
      sendPhoneChangeOtp(ctx, ex, *lead, applicant);
      return;
    }
    registerApplicant(ctx, ex, applicant);
  });

  router.post("user-api/lead-auth/public/api/confirmOTP", Access::Public, [&ctx](Exchange& ex) {
    const auto body = ex.jsonBody(ctx.config.maxJsonBodyBytes);
    const auto applicant = readApplicant(body);
    const auto session = body.text("sessionToConfirmed");
    const auto code = body.text("otp");
    auto lead = ctx.storage.leadByPid(applicant.pid);
    if (!lead) throw otpRejection(OtpService::Check::UnknownSession);
    const auto sent = ctx.storage.otpSession(session);
    const bool phoneChange = sent && sent->purpose == kPhoneChangePurpose;
    if (phoneChange) requireOpenLead(*lead);
    Storage::Transaction transaction(ctx.storage);
    const auto result = ctx.otp.verify(session, lead->id, phoneChange ? kPhoneChangePurpose : kPurpose, code, ex.now);
    if (result.check != OtpService::Check::Accepted) {
      transaction.commit();  // a wrong code counts
      throw otpRejection(result.check);
    }
    // A code confirms the phone it was sent to, and only while that is the lead's (or is
    // becoming it).
    if (!phoneChange && result.phone != lead->phone) throw otpRejection(OtpService::Check::UnknownSession);
    if (phoneChange) restartUnderNewPhone(ctx, *lead, applicant);
    RegistrationView view;
    view.sessionToConfirmed = session;
    view.phoneInput = lead->phone;
    view.phoneT24 = lead->phone;
    if (ctx.data.isExistingCustomer(lead->pid) || lead->status == kCompletedStatus) {
      saveLead(ctx.storage, *lead, ex.now);
      transaction.commit();
      if (phoneChange) discardUploads(ctx, ex, lead->id);
      ex.success("LEAD-04", "Quý khách đã là khách hàng của ngân hàng.", confirmationData(lead->id, view));
      return;
    }
    if (const auto message = ctx.data.leadMessage(lead->pid)) {
      saveLead(ctx.storage, *lead, ex.now);
      transaction.commit();
      if (phoneChange) discardUploads(ctx, ex, lead->id);
      ex.success("LEAD-05", *message, confirmationData(lead->id, view));
      return;
    }
    advanceTo(*lead, "1");
    saveLead(ctx.storage, *lead, ex.now);
    transaction.commit();
    if (phoneChange) discardUploads(ctx, ex, lead->id);
    view.jwt = ctx.tokens.issue(lead->id, lead->tokenEpoch, ex.now);
    view.lastStep = lead->lastStep;
    view.type = lead->type;
    ex.success("OTP-00", "Xác thực OTP thành công", confirmationData(lead->id, view));
  });
}

}  // namespace ekyc::backend
