#pragma once

#include "app/log.h"

#include <QStringList>

namespace ekyc::testing {

// Collects the module's log lines while it lives.
class LogCapture {
 public:
  LogCapture() {
    setLogSink([this](const QString& line) { _lines << line; });
  }
  ~LogCapture() { setLogSink({}); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const QStringList& lines() const { return _lines; }
  bool contains(const QString& fragment) const {
    return std::any_of(_lines.cbegin(), _lines.cend(), [&](const QString& line) { return line.contains(fragment); });
  }
  int count(const QString& fragment) const {
    return static_cast<int>(
        std::count_if(_lines.cbegin(), _lines.cend(), [&](const QString& line) { return line.contains(fragment); }));
  }
  void clear() { _lines.clear(); }

 private:
  QStringList _lines;
};

}  // namespace ekyc::testing
