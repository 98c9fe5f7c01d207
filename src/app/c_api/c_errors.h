#pragma once

#include "ekyc.h"

#include <string>

namespace ekyc::c_api {

// The calling thread's last error, for ekyc_last_error().
ekyc_status fail(ekyc_status status, std::string message);
ekyc_status succeed();

}  // namespace ekyc::c_api
