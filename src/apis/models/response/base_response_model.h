#pragma once

#include "../json_fields.h"

#include <QString>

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

  // "status", "code", "message", then "path", "requestId"; each read by `Rule`
  // (lenient Text: empty when absent; RequiredText for the strict replies).
  template <class Rule = json_fields::Text>
  static auto head() {
    return std::tuple{member<Rule>("status", &ResponseEnvelope::status), member<Rule>("code", &ResponseEnvelope::code),
                      member<Rule>("message", &ResponseEnvelope::message)};
  }
  template <class Rule = json_fields::Text>
  static auto tail() {
    return std::tuple{member<Rule>("path", &ResponseEnvelope::path),
                      member<Rule>("requestId", &ResponseEnvelope::requestId)};
  }
  static auto fields() { return std::tuple_cat(head(), tail()); }

 private:
  template <class Rule>
  static constexpr json_fields::Field<ResponseEnvelope, QString, Rule> member(const char* key,
                                                                              QString ResponseEnvelope::*field) {
    return json_fields::Field<ResponseEnvelope, QString, Rule>{key, field, {}};
  }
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
