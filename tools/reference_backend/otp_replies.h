#pragma once

#include "exchange.h"
#include "otp_service.h"

namespace ekyc::backend {

// The "FAIL" reply (HTTP 200) for a code that was not accepted.
ReplyError otpRejection(OtpService::Check check);
// The "FAIL" reply (HTTP 200, registration data) when no further code may be sent yet.
ReplyError otpIssueRefusal(std::chrono::minutes retryIn);

}  // namespace ekyc::backend
