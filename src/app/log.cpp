/*
 * Writes each log line to the installed sink, or to stderr as UTF-8 when there is none.
 */
#include "log.h"

#include <cstdio>
#include <mutex>

namespace ekyc {
namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
LogSink& currentSink() {
  static LogSink sink;
  return sink;
}
}  // namespace

void appLog(const QString& line) {
  std::lock_guard lock(sinkMutex());
  // The sink runs under the lock, so it must not call appLog or setLogSink itself.
  if (currentSink()) {
    currentSink()(line);
    return;
  }
  const QByteArray bytes = line.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
  std::fputc('\n', stderr);
}

void setLogSink(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  currentSink() = std::move(sink);
}

}  // namespace ekyc
