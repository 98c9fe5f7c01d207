#pragma once

#include "ekyc_sdk/utils/message_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace ekyc_sdk::testing {

// The screen thread of a test: workers hand tasks over from their threads, and the test
// runs them on its own, as a host's event loop would. The executor stays callable after
// the queue is gone (a worker may finish its last message late); such tasks never run.
class TaskQueue {
 public:
  Executor executor() {
    return [state = _state](std::function<void()> task) {
      {
        std::lock_guard lock(state->mutex);
        state->tasks.push_back(std::move(task));
      }
      state->arrived.notify_one();
    };
  }

  // Runs tasks as they arrive until `done` holds; false if none came for a long while.
  bool runUntil(const std::function<bool()>& done) {
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock lock(_state->mutex);
        if (!_state->arrived.wait_for(lock, std::chrono::seconds(30), [this] { return !_state->tasks.empty(); })) {
          return false;
        }
        task = std::move(_state->tasks.front());
        _state->tasks.pop_front();
      }
      task();
    }
    return true;
  }

  // Runs what has arrived so far, without waiting for more.
  void runArrived() {
    std::deque<std::function<void()>> arrived;
    {
      std::lock_guard lock(_state->mutex);
      arrived.swap(_state->tasks);
    }
    for (auto& task : arrived) task();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::function<void()>> tasks;
  };
  std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace ekyc_sdk::testing
