#include "envelope.h"

#include <httplib.h>

namespace ekyc::backend {

nlohmann::ordered_json makeEnvelope(const std::string& status, const std::string& code, const std::string& message,
                                    const std::string& path, const std::string& requestId) {
  return {{"status", status}, {"code", code}, {"message", message}, {"path", path}, {"requestId", requestId}};
}

void writeJson(httplib::Response& res, int httpStatus, const nlohmann::ordered_json& body) {
  res.status = httpStatus;
  res.set_content(body.dump(), "application/json; charset=utf-8");
}

}  // namespace ekyc::backend
