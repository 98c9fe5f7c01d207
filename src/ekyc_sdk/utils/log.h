#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ekyc_sdk {

// The library's log hook: plain developer lines, never secrets. Without a handler the
// lines go to standard error.
using LogHandler = std::function<void(std::string_view line)>;

void setLogHandler(LogHandler handler);
void logLine(std::string_view line);

}  // namespace ekyc_sdk
