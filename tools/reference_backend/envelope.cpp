#include "envelope.h"

#include <httplib.h>

namespace ekyc::backend {

nlohmann::ordered_json makeEnvelope(const std::string& status, const std::string& code, const std::string& message,
                                    const std::string& path, const std::string& requestId) {
  return {{"status", status}, {"code", code}, {"message", message}, {"path", path}, {"requestId", requestId}};
}

void writeJson(httplib::Response& res, int httpStatus, const nlohmann::ordered_json& body) {
  res.status = httpStatus;
  // The request path goes back in the reply as received; bytes that are not UTF-8 (a "%85")
  // become U+FFFD instead of an exception, which would end the process.
  res.set_content(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                  "application/json; charset=utf-8");
}

}  // namespace ekyc::backend
