#include "time_text.h"

#include <cstdio>

namespace ekyc::backend {

namespace {

struct CivilTime {
  int year, month, day, hour, minute, second;
};

CivilTime bankLocal(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const auto local = floor<seconds>(t) + hours(7);
  const auto day = floor<days>(local);
  const year_month_day ymd{day};
  const hh_mm_ss hms{local - day};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(hms.hours().count()),
          static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count())};
}

}  // namespace

std::string isoTime(std::chrono::system_clock::time_point t) {
  const auto c = bankLocal(t);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return text;
}

std::string displayTime(std::chrono::system_clock::time_point t) {
  const auto c = bankLocal(t);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", c.day, c.month, c.year, c.hour, c.minute);
  return text;
}

std::int64_t epochMillis(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace ekyc::backend
