#pragma once

#include "ekyc_sdk/utils/log.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace ekyc_sdk::testing {

// Collects the library's log lines while it lives.
class LogCapture {
 public:
  LogCapture() {
    setLogHandler([this](std::string_view line) {
      std::lock_guard lock(_mutex);
      _lines.emplace_back(line);
    });
  }
  ~LogCapture() { setLogHandler(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
  }
  bool contains(const std::string& text) const {
    const auto all = lines();
    return std::any_of(all.begin(), all.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

 private:
  mutable std::mutex _mutex;
  std::vector<std::string> _lines;
};

}  // namespace ekyc_sdk::testing
