#include "otp_replies.h"

#include "lead_views.h"

#include <algorithm>

namespace ekyc::backend {

ReplyError otpRejection(OtpService::Check check) {
  switch (check) {
    case OtpService::Check::Wrong:
      return {200, "OTP-01", "Mã OTP không chính xác, vui lòng kiểm tra lại."};
    case OtpService::Check::Expired:
      return {200, "OTP-02", "Mã OTP đã hết hạn, vui lòng chọn gửi lại mã OTP."};
    case OtpService::Check::TooManyAttempts:
      return {200, "OTP-03", "Quý khách đã nhập sai mã OTP quá số lần cho phép, vui lòng chọn gửi lại mã OTP."};
    case OtpService::Check::Accepted:
    case OtpService::Check::UnknownSession:
      break;
  }
  return {200, "OTP-04", "Phiên xác thực OTP không tồn tại, vui lòng thực hiện lại."};
}

ReplyError otpIssueRefusal(std::chrono::minutes retryIn) {
  return {200, "OTP-06",
          "Quý khách đã yêu cầu gửi mã OTP quá số lần cho phép, vui lòng thử lại sau " +
              std::to_string(std::max<long long>(retryIn.count(), 1)) + " phút.",
          registrationData({})};
}

}  // namespace ekyc::backend
