#include "exchange.h"

#include "envelope.h"
#include "field_limits.h"
#include "text_checks.h"

#include <httplib.h>

namespace ekyc::backend {

namespace {

ReplyError badMember(const char* key, const char* kind) {
  return ReplyError(400, "REQ-02", std::string("Thiếu hoặc sai kiểu trường \"") + key + "\" (cần " + kind + ")");
}

}  // namespace

const nlohmann::json& JsonBody::member(const char* key) const {
  static const nlohmann::json kNull;
  const auto found = json_.find(key);
  return found == json_.end() ? kNull : *found;
}

std::string JsonBody::text(const char* key) const {
  const auto& value = member(key);
  if (!value.is_string()) throw badMember(key, "chuỗi");
  auto text = value.get<std::string>();
  // Bounded before any check looks at it. A refusal of the content: the applicant can shorten it.
  const std::size_t limit = fieldLimit(key);
  if (text.size() > limit && utf8Length(text).value_or(text.size()) > limit) {
    throw ReplyError(200, "REQ-06",
                     std::string("Trường \"") + key + "\" dài quá " + std::to_string(limit) + " ký tự, vui lòng rút gọn.",
                     nlohmann::ordered_json::object());
  }
  return text;
}

bool JsonBody::flag(const char* key) const {
  const auto& value = member(key);
  if (!value.is_boolean()) throw badMember(key, "true/false");
  return value.get<bool>();
}

Exchange::Exchange(const httplib::Request& request, httplib::Response& response,
                   std::chrono::system_clock::time_point now)
    : request(request), response(response), now(now) {}

std::string Exchange::path() const { return request.path; }

std::string Exchange::requestId() const { return response.get_header_value(kRequestIdHeader); }

LeadRecord& Exchange::currentLead() {
  if (!lead) throw std::logic_error("no lead on a public path");
  return *lead;
}

nlohmann::ordered_json Exchange::envelope(const std::string& status, const std::string& code,
                                          const std::string& message) const {
  return makeEnvelope(status, code, message, path(), requestId());
}

void Exchange::send(const nlohmann::ordered_json& body, int httpStatus) { writeJson(response, httpStatus, body); }

void Exchange::success(const std::string& code, const std::string& message,
                       std::optional<nlohmann::ordered_json> data) {
  auto body = envelope(kSuccess, code, message);
  if (data) body["data"] = std::move(*data);
  send(body);
}

void Exchange::failure(const std::string& code, const std::string& message,
                       std::optional<nlohmann::ordered_json> data, int httpStatus) {
  auto body = envelope(kFail, code, message);
  if (data) body["data"] = std::move(*data);
  send(body, httpStatus);
}

JsonBody Exchange::jsonBody(std::size_t maxBytes) const {
  if (request.body.size() > maxBytes) {
    throw ReplyError(413, "REQ-03", "Dữ liệu gửi lên vượt quá kích thước cho phép");
  }
  auto json = nlohmann::json::parse(request.body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    throw ReplyError(400, "REQ-01", "Nội dung yêu cầu không phải một đối tượng JSON hợp lệ");
  }
  return JsonBody(std::move(json));
}

std::string Exchange::queryValue(const char* key) const {
  if (!request.has_param(key)) {
    throw ReplyError(400, "REQ-04", std::string("Thiếu tham số \"") + key + "\"");
  }
  return request.get_param_value(key);
}

}  // namespace ekyc::backend
