#pragma once

// Reading and writing of the backend's JSON records. Each record lists its members once,
// in wire order, as (key, member, rule); that one list drives both fromJson and toJson,
// so the written key order is always the read order.

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace ekyc::json_fields {

using Json = nlohmann::ordered_json;

// A member of the wrong kind, or a required member missing. The message names the key path.
class JsonReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void failRead(const char* key, const char* expected);
// Rethrows a nested reading error with `key` in front of its path.
[[noreturn]] void failNested(const std::string& key, const JsonReadError& inner);

// The member's value, or nullptr when the key is absent or holds null.
const Json* valueOf(const Json& object, const char* key);

// ---- rules: how one member is read and written -------------------------------------------

// Text, empty (or `fallback`) when absent or null; any other kind than a string fails.
struct Text {
  using Value = QString;
  const char* fallback = nullptr;
  QString read(const Json& object, const char* key) const;
  Json write(const QString& value) const { return value.toStdString(); }
};

// Required text: a JSON string, nothing else.
struct RequiredText {
  using Value = QString;
  QString read(const Json& object, const char* key) const;
  Json write(const QString& value) const { return value.toStdString(); }
};

// Boolean, `fallback` when absent or null.
struct Bool {
  using Value = bool;
  bool fallback = false;
  bool read(const Json& object, const char* key) const;
  Json write(bool value) const { return value; }
};

// Boolean or none: absent or null reads as no value.
struct OptionalBool {
  using Value = std::optional<bool>;
  std::optional<bool> read(const Json& object, const char* key) const;
  Json write(const std::optional<bool>& value) const { return value ? Json(*value) : Json(nullptr); }
};

// Integer, 0 when absent or null; a real number (5.0 too) fails.
struct Integer {
  using Value = qint64;
  qint64 read(const Json& object, const char* key) const;
  Json write(qint64 value) const { return value; }
};

// Real number, 0.0 when absent or null; integers are accepted as well.
struct Real {
  using Value = double;
  double read(const Json& object, const char* key) const;
  Json write(double value) const { return value; }
};

// List of texts; absent or null reads as empty.
struct TextList {
  using Value = QStringList;
  QStringList read(const Json& object, const char* key) const;
  Json write(const QStringList& value) const;
};

// List of values of any kind, kept as they came; absent or null reads as empty.
struct AnyList {
  using Value = Json;
  Json read(const Json& object, const char* key) const;
  Json write(const Json& value) const { return value; }
};

// The array under `key`, or nullptr when absent or null; any other kind fails.
const Json* arrayOf(const Json& object, const char* key);

// List of records; absent or null reads as empty.
template <class T>
struct List {
  using Value = std::vector<T>;
  std::vector<T> read(const Json& object, const char* key) const {
    std::vector<T> items;
    const Json* array = arrayOf(object, key);
    if (!array) return items;
    items.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i) {
      try {
        items.push_back(T::fromJson((*array)[i]));
      } catch (const JsonReadError& e) {
        failNested(std::string(key) + "[" + std::to_string(i) + "]", e);
      }
    }
    return items;
  }
  Json write(const std::vector<T>& items) const {
    Json array = Json::array();
    for (const T& item : items) array.push_back(item.toJson());
    return array;
  }
};

// Nested record. Lenient: absent or null reads as the record of an empty object.
// Required: absent or null fails. Any other kind than an object fails in both.
template <class T, bool required = false>
struct Object {
  using Value = T;
  T read(const Json& object, const char* key) const {
    const Json* value = valueOf(object, key);
    if (!value) {
      if constexpr (required) failRead(key, "an object");
      return T::fromJson(Json::object());
    }
    if (!value->is_object()) failRead(key, "an object");
    try {
      return T::fromJson(*value);
    } catch (const JsonReadError& e) {
      failNested(key, e);
    }
  }
  Json write(const T& value) const { return value.toJson(); }
};
template <class T>
using RequiredObject = Object<T, true>;

// ---- fields and records -------------------------------------------------------------------

template <class Owner, class Member, class Rule>
struct Field {
  const char* key;
  Member Owner::*member;
  Rule rule;
};

template <class Owner, class Member>
constexpr auto text(const char* key, Member Owner::*member) {
  return Field<Owner, Member, Text>{key, member, {}};
}
template <class Owner>
constexpr auto textOr(const char* key, QString Owner::*member, const char* fallback) {
  return Field<Owner, QString, Text>{key, member, {fallback}};
}
template <class Owner>
constexpr auto requiredText(const char* key, QString Owner::*member) {
  return Field<Owner, QString, RequiredText>{key, member, {}};
}
template <class Owner>
constexpr auto boolean(const char* key, bool Owner::*member, bool fallback) {
  return Field<Owner, bool, Bool>{key, member, {fallback}};
}
template <class Owner>
constexpr auto optionalBool(const char* key, std::optional<bool> Owner::*member) {
  return Field<Owner, std::optional<bool>, OptionalBool>{key, member, {}};
}
template <class Owner>
constexpr auto integer(const char* key, qint64 Owner::*member) {
  return Field<Owner, qint64, Integer>{key, member, {}};
}
template <class Owner>
constexpr auto real(const char* key, double Owner::*member) {
  return Field<Owner, double, Real>{key, member, {}};
}
template <class Owner>
constexpr auto textList(const char* key, QStringList Owner::*member) {
  return Field<Owner, QStringList, TextList>{key, member, {}};
}
template <class Owner, class Member>
constexpr auto anyList(const char* key, Member Owner::*member) {
  return Field<Owner, Member, AnyList>{key, member, {}};
}
template <class Owner, class T>
constexpr auto list(const char* key, std::vector<T> Owner::*member) {
  return Field<Owner, std::vector<T>, List<T>>{key, member, {}};
}
template <class Owner, class T>
constexpr auto object(const char* key, T Owner::*member) {
  return Field<Owner, T, Object<T>>{key, member, {}};
}
template <class Owner, class T>
constexpr auto requiredObject(const char* key, T Owner::*member) {
  return Field<Owner, T, RequiredObject<T>>{key, member, {}};
}

template <class Record, class Owner, class Member, class Rule>
void readField(const Json& object, Record& record, const Field<Owner, Member, Rule>& field) {
  record.*(field.member) = field.rule.read(object, field.key);
}

// A member held as std::optional of the rule's value is written as null while it has none.
template <class Record, class Owner, class Member, class Rule>
Json writeField(const Record& record, const Field<Owner, Member, Rule>& field) {
  const Member& value = record.*(field.member);
  if constexpr (std::is_same_v<Member, typename Rule::Value>) {
    return field.rule.write(value);
  } else {
    return value ? field.rule.write(*value) : Json(nullptr);
  }
}

void requireObject(const Json& json);

template <class Record, class Fields>
void readFields(const Json& json, Record& record, const Fields& fields) {
  requireObject(json);
  std::apply([&](const auto&... field) { (readField(json, record, field), ...); }, fields);
}

// Reads the first field strictly, then the others in order until one of them fails;
// that one and the rest keep no value. Used where the backend is known to send odd kinds.
template <class Record, class Fields>
void readFieldsUntilFault(const Json& json, Record& record, const Fields& fields) {
  requireObject(json);
  std::apply(
      [&](const auto& first, const auto&... rest) {
        readField(json, record, first);
        try {
          (readField(json, record, rest), ...);
        } catch (const JsonReadError&) {
        }
      },
      fields);
}

template <class Record, class Fields>
Json writeFields(const Record& record, const Fields& fields) {
  Json json = Json::object();
  std::apply([&](const auto&... field) { ((json[field.key] = writeField(record, field)), ...); }, fields);
  return json;
}

// Gives a record fromJson and toJson from its static fields() list.
template <class Derived>
struct JsonRecord {
  static Derived fromJson(const Json& json) {
    Derived record;
    readFields(json, record, Derived::fields());
    return record;
  }
  Json toJson() const { return writeFields(static_cast<const Derived&>(*this), Derived::fields()); }
};

}  // namespace ekyc::json_fields
