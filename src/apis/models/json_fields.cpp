/*
 * Looks up single members of a JSON object and turns them into Qt and C++ values for the rules
 * declared in the header. Each rule's read goes through valueOf, directly or by way of arrayOf,
 * checks the kind and only then converts, so a wrong kind surfaces as a JsonReadError naming the
 * key. Absent and null are treated alike: the lenient rules return a default, RequiredText fails.
 * No state is kept between calls.
 */
#include "json_fields.h"

#include <limits>

namespace ekyc::json_fields {

void failRead(const char* key, const char* expected) {
  throw JsonReadError(std::string("\"") + key + "\" is not " + expected);
}

// Each level adds its key while the error travels outwards, so a text found under "code" inside
// "data" ends as: data: "code" is not an integer.
void failNested(const std::string& key, const JsonReadError& inner) { throw JsonReadError(key + ": " + inner.what()); }

void requireObject(const Json& json) {
  if (!json.is_object()) throw JsonReadError("the record is not a JSON object");
}

// The pointer refers into `object` and lasts only while that object lives unchanged.
const Json* valueOf(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

namespace {
// get_ref throws the JSON library's own error on another kind, so callers check is_string() first.
QString toText(const Json& value) { return QString::fromStdString(value.get_ref<const std::string&>()); }
}  // namespace

QString Text::read(const Json& object, const char* key) const {
  const Json* value = valueOf(object, key);
  if (!value) return fallback ? QString::fromUtf8(fallback) : QString();
  if (!value->is_string()) failRead(key, "a text");
  return toText(*value);
}

QString RequiredText::read(const Json& object, const char* key) const {
  const Json* value = valueOf(object, key);
  if (!value || !value->is_string()) failRead(key, "a text");
  return toText(*value);
}

bool Bool::read(const Json& object, const char* key) const {
  const Json* value = valueOf(object, key);
  if (!value) return fallback;
  if (!value->is_boolean()) failRead(key, "a boolean");
  return value->get<bool>();
}

std::optional<bool> OptionalBool::read(const Json& object, const char* key) const {
  const Json* value = valueOf(object, key);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) failRead(key, "a boolean");
  return value->get<bool>();
}

qint64 Integer::read(const Json& object, const char* key) const {
  const Json* value = valueOf(object, key);
  if (!value) return 0;
  if (!value->is_number_integer()) failRead(key, "an integer");
  // Non-negative numbers are parsed as unsigned, and get<qint64> would wrap the large ones:
  // 9223372036854775807 passes, 9223372036854775808 would turn negative and so fails here.
  if (value->is_number_unsigned() &&
      value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
    failRead(key, "an integer in range");
  }
  return value->get<qint64>();
}

double Real::read(const Json& object, const char* key) const {
  const Json* value = valueOf(object, key);
  if (!value) return 0.0;
  if (!value->is_number()) failRead(key, "a number");
  return value->get<double>();
}

const Json* arrayOf(const Json& object, const char* key) {
  const Json* value = valueOf(object, key);
  if (value && !value->is_array()) failRead(key, "a list");
  return value;
}

QStringList TextList::read(const Json& object, const char* key) const {
  QStringList texts;
  const Json* array = arrayOf(object, key);
  if (!array) return texts;
  for (const Json& item : *array) {
    // A null item fails too; only the whole list may be null.
    if (!item.is_string()) failRead(key, "a list of texts");
    texts << toText(item);
  }
  return texts;
}

Json TextList::write(const QStringList& value) const {
  Json array = Json::array();
  for (const QString& text : value) array.push_back(text.toStdString());
  return array;
}

Json AnyList::read(const Json& object, const char* key) const {
  const Json* array = arrayOf(object, key);
  return array ? *array : Json::array();
}

}  // namespace ekyc::json_fields
