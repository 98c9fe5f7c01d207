#pragma once

#include <functional>

namespace ekyc {

// Runs only the last of a burst of calls: each run() cancels the pending call and starts a
// new one-shot delay. The delay comes from a schedule, so tests can drive it on their own clock.
class Debouncer {
 public:
  // Starts `action` after `milliseconds` and returns what cancels it.
  using Schedule = std::function<std::function<void()>(std::function<void()> action, int milliseconds)>;

  explicit Debouncer(int milliseconds, Schedule schedule = {});
  ~Debouncer();
  Debouncer(const Debouncer&) = delete;
  Debouncer& operator=(const Debouncer&) = delete;

  int milliseconds() const { return _milliseconds; }
  void run(std::function<void()> action);
  void cancel();

  // One-shot timers on the UI thread.
  static Schedule timerSchedule();
  // Tests: the schedule of every debouncer made without one from now on (empty: the timers).
  static void setDefaultScheduleForTest(Schedule schedule);

 private:
  int _milliseconds;
  Schedule _schedule;
  std::function<void()> _cancelPending;
};

}  // namespace ekyc
