#pragma once

#include <QString>

#include <any>
#include <map>
#include <optional>

namespace ekyc {

// Process-wide key/value store; lives as long as the process, nothing is persisted.
// The flow keeps the backend's bearer token under kJwtKey.
class AppData {
 public:
  static constexpr const char* kJwtKey = "JWT";

  static AppData& instance();

  template <typename T>
  std::optional<T> getValue(const QString& key) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    if (const T* value = std::any_cast<T>(&it->second)) return *value;
    return std::nullopt;
  }

  template <typename T>
  void setValue(const QString& key, T value) {
    _values[key] = std::move(value);
  }

  // Tests only: a new process starts empty, tests simulate that.
  void resetForTest() { _values.clear(); }

 private:
  AppData() = default;
  std::map<QString, std::any> _values;
};

}  // namespace ekyc
