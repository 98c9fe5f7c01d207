#include "debouncer.h"

#include "app_func.h"

#include <utility>

namespace ekyc {
namespace {

Debouncer::Schedule& defaultSchedule() {
  static Debouncer::Schedule schedule;
  return schedule;
}

}  // namespace

Debouncer::Debouncer(int milliseconds, Schedule schedule)
    : _milliseconds(milliseconds),
      _schedule(schedule ? std::move(schedule) : defaultSchedule() ? defaultSchedule() : timerSchedule()) {}

Debouncer::~Debouncer() { cancel(); }

void Debouncer::run(std::function<void()> action) {
  cancel();
  _cancelPending = _schedule(std::move(action), _milliseconds);
}

void Debouncer::cancel() {
  if (_cancelPending) std::exchange(_cancelPending, nullptr)();
}

Debouncer::Schedule Debouncer::timerSchedule() {
  return [](std::function<void()> action, int milliseconds) -> std::function<void()> {
    TimeoutHandle handle = AppFunc::setTimeout(std::move(action), milliseconds);
    return [handle]() mutable { handle.cancel(); };
  };
}

void Debouncer::setDefaultScheduleForTest(Schedule schedule) { defaultSchedule() = std::move(schedule); }

}  // namespace ekyc
