#pragma once

#include "exchange.h"
#include "otp_service.h"

namespace ekyc::backend {

// The "FAIL" reply (HTTP 200) for a code that was not accepted.
ReplyError otpRejection(OtpService::Check check);

}  // namespace ekyc::backend
