#pragma once

#include "app/platform/camera_facility.h"
#include "app/platform/conformance/bounded_wait.h"
#include "run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <functional>
#include <optional>
#include <vector>

namespace ekyc::testing {

// Runs the event loop until the task ends; rethrows its error.
inline void runVoidTask(QCoro::Task<> task) {
  runTask([](QCoro::Task<> inner) -> QCoro::Task<int> {
    co_await std::move(inner);
    co_return 0;
  }(std::move(task)));
}

// The CameraException code the task ended with; empty when it ended without one.
template <class T>
QString cameraErrorCodeOf(QCoro::Task<T> task) {
  try {
    if constexpr (std::is_void_v<T>) {
      runVoidTask(std::move(task));
    } else {
      runTask(std::move(task));
    }
  } catch (const CameraException& error) {
    return error.code();
  }
  return {};
}

inline QString cameraErrorCodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const CameraException& error) {
    return error.code();
  }
  return {};
}

// Event loop waits with a bound, as the conformance suite has them.
using conformance::pumpFor;
using conformance::pumpUntil;

// Keeps what a controller's stream delivered.
struct FrameCollector {
  std::vector<CameraFramePtr> frames;
  CameraFrameRelay::FrameConsumer consumer() {
    return [this](const CameraFramePtr& frame) { frames.push_back(frame); };
  }
};

}  // namespace ekyc::testing
