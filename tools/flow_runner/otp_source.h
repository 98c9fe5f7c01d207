#pragma once

#include "scenario.h"

#include <QString>

namespace ekyc::flow {

// The code to type now: the development code, the fixed one, or the first six digits that
// appear in the file within its wait. Empty when none came; `error` says why.
QString takeOtp(const OtpSource& source, QString* error);

}  // namespace ekyc::flow
