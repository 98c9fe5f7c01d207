#pragma once

#include "app/debouncer.h"

#include <functional>
#include <memory>
#include <vector>

namespace ekyc::testing {

// A debouncer clock the test moves by hand. Its calls live in shared state, so a debouncer
// that outlives the clock (a screen torn down after the test body) cancels harmlessly, and a
// call that schedules another while it runs does not pull the list from under itself.
class ManualClock {
 public:
  Debouncer::Schedule schedule() {
    return [state = _state](std::function<void()> action, int milliseconds) -> std::function<void()> {
      const size_t id = state->pending.size();
      state->pending.push_back({state->now + milliseconds, std::move(action), false});
      return [weak = std::weak_ptr<State>(state), id] {
        if (auto alive = weak.lock()) alive->pending[id].cancelled = true;
      };
    };
  }
  void advance(int milliseconds) {
    _state->now += milliseconds;
    for (size_t i = 0; i < _state->pending.size(); ++i) {
      Pending& call = _state->pending[i];
      if (call.cancelled || call.due > _state->now) continue;
      call.cancelled = true;
      const std::function<void()> action = std::move(call.action);  // `call` may move while it runs
      action();
    }
  }

 private:
  struct Pending {
    long due;
    std::function<void()> action;
    bool cancelled;
  };
  struct State {
    long now = 0;
    std::vector<Pending> pending;
  };
  std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace ekyc::testing
