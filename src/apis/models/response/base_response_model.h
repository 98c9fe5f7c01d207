#pragma once

#include <QString>

#include "../json_fields.h"

namespace ekyc {

// The members every backend reply begins with.
struct ResponseEnvelope {
  QString status;  // "SUCCESS" or "FAIL"
  QString code;
  QString message;
  QString path;
  QString requestId;

  bool isSuccess() const { return status == QLatin1String("SUCCESS"); }
  bool isFail() const { return status == QLatin1String("FAIL"); }

  // "status", "code", "message" and then "path", "requestId"; lenient (empty when absent) or required.
  static auto head() {
    using namespace json_fields;
    return std::tuple{text("status", &ResponseEnvelope::status), text("code", &ResponseEnvelope::code),
                      text("message", &ResponseEnvelope::message)};
  }
  static auto tail() {
    using namespace json_fields;
    return std::tuple{text("path", &ResponseEnvelope::path), text("requestId", &ResponseEnvelope::requestId)};
  }
  static auto requiredHead() {
    using namespace json_fields;
    return std::tuple{requiredText("status", &ResponseEnvelope::status), requiredText("code", &ResponseEnvelope::code),
                      requiredText("message", &ResponseEnvelope::message)};
  }
  static auto requiredTail() {
    using namespace json_fields;
    return std::tuple{requiredText("path", &ResponseEnvelope::path),
                      requiredText("requestId", &ResponseEnvelope::requestId)};
  }
  static auto fields() { return std::tuple_cat(head(), tail()); }
};

// A reply that is the envelope alone.
struct BaseResponseModel : ResponseEnvelope, json_fields::JsonRecord<BaseResponseModel> {};

// The envelope followed by a "data" record; absent or null data reads as an empty object.
template <class Data>
struct EnvelopedResponse : ResponseEnvelope, json_fields::JsonRecord<EnvelopedResponse<Data>> {
  Data data;

  static auto fields() {
    return std::tuple_cat(ResponseEnvelope::fields(),
                          std::tuple{json_fields::object("data", &EnvelopedResponse::data)});
  }
};

}  // namespace ekyc
