#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace ekyc::backend {

// Times are shown in the bank's zone (UTC+7).
std::string isoTime(std::chrono::system_clock::time_point t);      // 2024-05-01T17:30:00
std::string displayTime(std::chrono::system_clock::time_point t);  // 01/05/2024 17:30
std::int64_t epochMillis(std::chrono::system_clock::time_point t);

}  // namespace ekyc::backend
