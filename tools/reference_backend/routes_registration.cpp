// Step 1: register, update-phone and the public OTP confirmation.
#include "envelope.h"
#include "lead_progress.h"
#include "lead_views.h"
#include "otp_replies.h"
#include "router.h"
#include "time_text.h"

#include <regex>

namespace ekyc::backend {

namespace {

constexpr const char* kPurpose = "REGISTER";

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
  static const std::regex phonePattern("^0[1-9][0-9]{8}$");
  static const std::regex pidPattern("^([0-9]{9}|[0-9]{12})$");
  if (!std::regex_match(a.phone, phonePattern)) {
    refuse(ex, "REG-01", "Định dạng số điện thoại không đúng, vui lòng thử lại.");
    return false;
  }
  if (!std::regex_match(a.pid, pidPattern)) {
    refuse(ex, "REG-02", "Số CMND/CCCD không đúng định dạng, vui lòng nhập 9 hoặc 12 chữ số.");
    return false;
  }
  return true;
}

LeadRecord findOrCreateLead(BackendContext& ctx, const Applicant& a, const std::string& phone, bool isEtb,
                            std::chrono::system_clock::time_point now) {
  if (auto lead = ctx.storage.leadByPid(a.pid)) return *lead;
  LeadRecord lead;
  lead.pid = a.pid;
  lead.phone = phone;
  lead.isEtb = isEtb;
  lead.createdAt = lead.updatedAt = isoTime(now);
  lead.profile = ctx.data.leadProfile(a.pid);
  lead.profile["channel"] = a.channel;
  lead.profile["partnerCode"] = a.partnerCode;
  // A partner's applicant has no personal referrer: the partner code stands in as introducer.
  if (!a.partnerCode.empty()) {
    lead.profile["daoCode"] = "19655";
    lead.profile["introducer"] = a.partnerCode;
  }
  return ctx.storage.insertLead(std::move(lead));
}

void sendOtp(BackendContext& ctx, Exchange& ex, LeadRecord& lead, const Applicant& a, const std::string& code,
             const std::string& message) {
  saveLead(ctx.storage, lead, ex.now);
  const auto issued = ctx.otp.issue(lead.id, kPurpose, lead.phone, ex.now);
  if (issued.sessionId.empty()) throw otpIssueRefusal(issued.retryIn);
  RegistrationView view;
  view.sessionToConfirmed = issued.sessionId;
  view.phoneInput = a.phone;
  view.phoneT24 = lead.phone;
  ex.success(code, message, registrationData(view));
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
    view.jwt = ctx.tokens.issue(lead.id, ex.now);
    view.phoneInput = a.phone;
    view.phoneT24 = lead.phone;
    view.lastStep = lead.lastStep;
    view.type = lead.type;
    ex.success("LEAD-03", "Đăng ký thành công", registrationData(view));
    return;
  }
  sendOtp(ctx, ex, lead, a, "LEAD-01", "Mã OTP đã được gửi về số điện thoại " + lead.phone);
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
    auto lead = ctx.storage.leadByPid(applicant.pid);
    if (lead) requireOpenLead(*lead);
    // The number the bank holds for an existing customer changes only at a branch.
    if (lead && !lead->isEtb) {
      lead->phone = applicant.phone;
      saveLead(ctx.storage, *lead, ex.now);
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
    const auto result = ctx.otp.verify(session, lead->id, kPurpose, code, ex.now);
    if (result.check != OtpService::Check::Accepted) throw otpRejection(result.check);
    RegistrationView view;
    view.sessionToConfirmed = session;
    view.phoneInput = lead->phone;
    view.phoneT24 = lead->phone;
    if (ctx.data.isExistingCustomer(lead->pid) || lead->status == kCompletedStatus) {
      ex.success("LEAD-04", "Quý khách đã là khách hàng của ngân hàng.", confirmationData(lead->id, view));
      return;
    }
    if (const auto message = ctx.data.leadMessage(lead->pid)) {
      ex.success("LEAD-05", *message, confirmationData(lead->id, view));
      return;
    }
    advanceTo(*lead, "1");
    saveLead(ctx.storage, *lead, ex.now);
    view.jwt = ctx.tokens.issue(lead->id, ex.now);
    view.lastStep = lead->lastStep;
    view.type = lead->type;
    ex.success("OTP-00", "Xác thực OTP thành công", confirmationData(lead->id, view));
  });
}

}  // namespace ekyc::backend
