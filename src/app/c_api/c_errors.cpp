#include "c_errors.h"

namespace ekyc::c_api {
namespace {
thread_local std::string lastError;
}

ekyc_status fail(ekyc_status status, std::string message) {
  lastError = std::move(message);
  return status;
}

ekyc_status succeed() {
  lastError.clear();
  return EKYC_OK;
}

}  // namespace ekyc::c_api

extern "C" const char* ekyc_last_error(void) { return ekyc::c_api::lastError.c_str(); }

extern "C" const char* ekyc_status_name(ekyc_status status) {
  switch (status) {
    case EKYC_OK: return "EKYC_OK";
    case EKYC_INVALID_ARGUMENT: return "EKYC_INVALID_ARGUMENT";
    case EKYC_WRONG_THREAD: return "EKYC_WRONG_THREAD";
    case EKYC_INVALID_STATE: return "EKYC_INVALID_STATE";
    case EKYC_START_FAILED: return "EKYC_START_FAILED";
    case EKYC_BAD_FRAME: return "EKYC_BAD_FRAME";
    case EKYC_CAMERA_ERROR: return "EKYC_CAMERA_ERROR";
  }
  return "EKYC_UNKNOWN_STATUS";
}
