#include "ekyc_sdk/utils/log.h"

#include <cstdio>
#include <mutex>

namespace ekyc_sdk {
namespace {

std::mutex& handlerMutex() {
  static std::mutex mutex;
  return mutex;
}

LogHandler& handler() {
  static LogHandler current;
  return current;
}

}  // namespace

void setLogHandler(LogHandler newHandler) {
  std::lock_guard lock(handlerMutex());
  handler() = std::move(newHandler);
}

void logLine(std::string_view line) {
  std::lock_guard lock(handlerMutex());
  if (handler()) {
    handler()(line);
    return;
  }
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace ekyc_sdk
