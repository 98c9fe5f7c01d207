#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace ekyc_sdk {

// Runs an action at once and drops every further call until `milliseconds` have passed
// since the last one it ran; nothing is queued or delayed. For one thread.
class Throttler {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit Throttler(int milliseconds, Clock clock = std::chrono::steady_clock::now);

  void run(const std::function<void()>& action);
  // Forgets the last call: the next one passes.
  void dispose();

  int milliseconds() const { return _milliseconds; }

 private:
  int _milliseconds;
  Clock _clock;
  std::optional<std::chrono::steady_clock::time_point> _lastAccepted;
};

}  // namespace ekyc_sdk
