#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace httplib {
struct Response;
}

namespace ekyc::backend {

inline constexpr const char* kSuccess = "SUCCESS";
inline constexpr const char* kFail = "FAIL";
inline constexpr const char* kRequestIdHeader = "X-Request-Id";
inline constexpr const char* kGenericErrorMessage = "Đã có lỗi xảy ra, vui lòng thử lại sau.";

// The five members every reply begins with, in their wire order.
nlohmann::ordered_json makeEnvelope(const std::string& status, const std::string& code, const std::string& message,
                                    const std::string& path, const std::string& requestId);

void writeJson(httplib::Response& res, int httpStatus, const nlohmann::ordered_json& body);

}  // namespace ekyc::backend
