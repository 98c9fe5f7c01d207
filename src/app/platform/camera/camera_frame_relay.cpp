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
  {
    std::lock_guard lock(_mutex);
    _wakeQueued = false;
    frame = std::move(_pendingFrame);
    _pendingFrame.reset();
    preview = std::move(_pendingPreview);
    _pendingPreview.reset();
  }
  if (preview && _previewConsumer) _previewConsumer(*preview);
  if (frame && _frameConsumer) _frameConsumer(frame);
}

void CameraFrameRelay::setFrameConsumer(FrameConsumer consumer) {
  _frameConsumer = std::move(consumer);
  _wantsFrames.store(static_cast<bool>(_frameConsumer));
  if (!_frameConsumer) {
    std::lock_guard lock(_mutex);
    _pendingFrame.reset();
  }
}

void CameraFrameRelay::setPreviewConsumer(PreviewConsumer consumer) {
  _previewConsumer = std::move(consumer);
  if (!_previewConsumer) {
    std::lock_guard lock(_mutex);
    _pendingPreview.reset();
  }
}

}  // namespace ekyc
