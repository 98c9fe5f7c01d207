#include "camera_frame_relay.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace ekyc {

void CameraFrameRelay::pushFrame(CameraFramePtr frame) {
  if (!wantsFrames()) return;
  _pushed.fetch_add(1);
  CameraFramePtr replaced;
  {
    std::lock_guard lock(_mutex);
    replaced = std::exchange(_pendingFrame, std::move(frame));
  }
  if (replaced) _dropped.fetch_add(1);
  scheduleWake();
  // `replaced` is freed here, outside the lock.
}

void CameraFrameRelay::pushPreview(QVideoFrame frame) {
  {
    std::lock_guard lock(_mutex);
    _pendingPreview = std::move(frame);
  }
  scheduleWake();
}

void CameraFrameRelay::pushFailure(CameraException error) {
  {
    std::lock_guard lock(_mutex);
    _pendingFailure = std::move(error);
  }
  scheduleWake();
}

void CameraFrameRelay::scheduleWake() {
  {
    std::lock_guard lock(_mutex);
    if (_wakeQueued) return;
    _wakeQueued = true;
  }
  auto* app = QCoreApplication::instance();
  if (!app) return;
  // The relay may be gone by the time the wake-up runs (its controller released).
  std::weak_ptr<CameraFrameRelay> weak = weak_from_this();
  QMetaObject::invokeMethod(
      app,
      [weak] {
        if (auto relay = weak.lock()) relay->deliverPending();
      },
      Qt::QueuedConnection);
}

void CameraFrameRelay::deliverPending() {
  CameraFramePtr frame;
  std::optional<QVideoFrame> preview;
  std::optional<CameraException> failure;
  {
    std::lock_guard lock(_mutex);
    _wakeQueued = false;
    frame = std::move(_pendingFrame);
    _pendingFrame.reset();
    preview = std::move(_pendingPreview);
    _pendingPreview.reset();
    failure = std::move(_pendingFailure);
    _pendingFailure.reset();
  }
  if (failure) {
    if (const auto consumer = _failureConsumer) (*consumer)(*failure);
  }
  if (preview) {
    if (const auto consumer = _previewConsumer) (*consumer)(*preview);
  }
  if (frame) {
    if (const auto consumer = _frameConsumer) (*consumer)(frame);
  }
}

void CameraFrameRelay::setFrameConsumer(FrameConsumer consumer) {
  _frameConsumer = consumer ? std::make_shared<const FrameConsumer>(std::move(consumer)) : nullptr;
  _wantsFrames.store(static_cast<bool>(_frameConsumer));
  if (!_frameConsumer) {
    std::lock_guard lock(_mutex);
    _pendingFrame.reset();
  }
}

void CameraFrameRelay::setFailureConsumer(FailureConsumer consumer) {
  _failureConsumer = consumer ? std::make_shared<const FailureConsumer>(std::move(consumer)) : nullptr;
}

void CameraFrameRelay::setPreviewConsumer(PreviewConsumer consumer) {
  _previewConsumer = consumer ? std::make_shared<const PreviewConsumer>(std::move(consumer)) : nullptr;
  if (!_previewConsumer) {
    std::lock_guard lock(_mutex);
    _pendingPreview.reset();
  }
}

}  // namespace ekyc
