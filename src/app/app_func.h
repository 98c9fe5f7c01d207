#pragma once

#include <QPointer>
#include <QTimer>

#include <functional>

namespace ekyc {

// Handle of a pending one-shot call; copies share the same timer.
class TimeoutHandle {
 public:
  TimeoutHandle() = default;
  explicit TimeoutHandle(QTimer* timer) : _timer(timer) {}

  // Prevents the call if it has not run yet; safe to call at any time, repeatedly.
  void cancel();
  bool isActive() const;

 private:
  QPointer<QTimer> _timer;
};

class AppFunc {
 public:
  // Runs callback once on the UI thread after `milliseconds`.
  static TimeoutHandle setTimeout(std::function<void()> callback, int milliseconds);
};

}  // namespace ekyc
