#pragma once

#include "app/debouncer.h"

#include <functional>
#include <vector>

namespace ekyc::testing {

// A debouncer clock the test moves by hand.
class ManualClock {
 public:
  Debouncer::Schedule schedule() {
    return [this](std::function<void()> action, int milliseconds) -> std::function<void()> {
      const size_t id = _pending.size();
      _pending.push_back({_now + milliseconds, std::move(action), false});
      return [this, id] { _pending[id].cancelled = true; };
    };
  }
  void advance(int milliseconds) {
    _now += milliseconds;
    for (auto& call : _pending) {
      if (!call.cancelled && call.due <= _now) {
        call.cancelled = true;
        call.action();
      }
    }
  }

 private:
  struct Pending {
    long due;
    std::function<void()> action;
    bool cancelled;
  };
  long _now = 0;
  std::vector<Pending> _pending;
};

}  // namespace ekyc::testing
