#pragma once

#include "camera_exception.h"
#include "ekyc_sdk/utils/camera_frame.h"

#include <QVideoFrame>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ekyc {

using CameraFramePtr = std::shared_ptr<const ekyc_sdk::CameraFrame>;

// Hands frames from the camera's thread to the screen thread, newest wins: each side has
// one slot; a new frame replaces the one not yet taken, and at most one wake-up is queued
// on the screen thread at a time. The camera thread only swaps a pointer under a short
// lock, so a slow screen never holds it back and frames never pile up.
class CameraFrameRelay : public std::enable_shared_from_this<CameraFrameRelay> {
 public:
  using FrameConsumer = std::function<void(const CameraFramePtr&)>;
  using PreviewConsumer = std::function<void(const QVideoFrame&)>;
  using FailureConsumer = std::function<void(const CameraException&)>;

  // Camera side, any thread.
  void pushFrame(CameraFramePtr frame);
  void pushPreview(QVideoFrame frame);
  // The stream broke (a camera taken away, a device error): the screen hears it once.
  void pushFailure(CameraException error);
  // Whether a stream consumer is set: a session may skip building frames nobody takes.
  bool wantsFrames() const { return _wantsFrames.load(std::memory_order_relaxed); }

  // Screen side. An empty consumer drops what arrives (and what is waiting).
  void setFrameConsumer(FrameConsumer consumer);
  void setPreviewConsumer(PreviewConsumer consumer);
  void setFailureConsumer(FailureConsumer consumer);

  // Counts for tests and benchmarks: frames pushed, and frames replaced before delivery.
  std::uint64_t framesPushed() const { return _pushed.load(); }
  std::uint64_t framesDropped() const { return _dropped.load(); }

  // Screen side: delivers what waits now (the queued wake-up does the same).
  void deliverPending();

 private:
  void scheduleWake();

  mutable std::mutex _mutex;
  CameraFramePtr _pendingFrame;
  std::optional<QVideoFrame> _pendingPreview;
  std::optional<CameraException> _pendingFailure;
  bool _wakeQueued = false;
  std::atomic<bool> _wantsFrames{false};
  std::atomic<std::uint64_t> _pushed{0};
  std::atomic<std::uint64_t> _dropped{0};
  // Screen thread only. Shared, so that a consumer may stop the stream (or release the
  // camera) from inside its own call.
  std::shared_ptr<const FrameConsumer> _frameConsumer;
  std::shared_ptr<const PreviewConsumer> _previewConsumer;
  std::shared_ptr<const FailureConsumer> _failureConsumer;
};

}  // namespace ekyc
