#pragma once

#include "ekyc_sdk/utils/message_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace ekyc_sdk::testing {

// The screen thread of a test: workers hand tasks over from their threads, and the test
// runs them on its own, as a host's event loop would.
class TaskQueue {
 public:
  Executor executor() {
    return [this](std::function<void()> task) {
      {
        std::lock_guard lock(_mutex);
        _tasks.push_back(std::move(task));
      }
      _arrived.notify_one();
    };
  }

  // Runs tasks as they arrive until `done` holds; false if none came for a long while.
  bool runUntil(const std::function<bool()>& done) {
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock lock(_mutex);
        if (!_arrived.wait_for(lock, std::chrono::seconds(30), [this] { return !_tasks.empty(); })) return false;
        task = std::move(_tasks.front());
        _tasks.pop_front();
      }
      task();
    }
    return true;
  }

  // Runs what has arrived so far, without waiting for more.
  void runArrived() {
    std::deque<std::function<void()>> arrived;
    {
      std::lock_guard lock(_mutex);
      arrived.swap(_tasks);
    }
    for (auto& task : arrived) task();
  }

 private:
  std::mutex _mutex;
  std::condition_variable _arrived;
  std::deque<std::function<void()>> _tasks;
};

}  // namespace ekyc_sdk::testing
