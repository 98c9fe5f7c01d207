#pragma once

#include "camera_session.h"
#include "ekyc_sdk/utils/recycling_pool.h"

#include <QCameraDevice>
#include <QPointer>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QCamera;
class QMediaCaptureSession;
class QMediaRecorder;
class QVideoSink;

namespace ekyc {

// One webcam. Qt 6.4 calls the sink's videoFrameChanged on the screen thread and the
// GStreamer pipeline waits for that slot to return, so the slot only passes the frame on:
// the preview gets the shared frame, and a converter thread (newest wins) maps it and
// packs the stream frame.
class QtCameraSession : public CameraSession {
 public:
  QtCameraSession(CameraDescription camera, QSize wantedSize);
  ~QtCameraSession() override;

  QCoro::Task<QSize> open(std::shared_ptr<CameraFrameRelay> relay) override;
  void setImageStreamEnabled(bool enabled) override;
  QCoro::Task<void> startRecording(QString mp4Path) override;
  QCoro::Task<void> stopRecording() override;
  QCoro::Task<void> close() override;

 private:
  void frameArrived(const QVideoFrame& frame);
  void runConverter();
  void stopConverter();

  const CameraDescription _camera;
  const QSize _wantedSize;
  std::shared_ptr<CameraFrameRelay> _relay;
  std::unique_ptr<QMediaCaptureSession> _capture;
  std::unique_ptr<QCamera> _qcamera;
  std::unique_ptr<QVideoSink> _sink;
  std::unique_ptr<QMediaRecorder> _recorder;
  bool _streaming = false;

  std::thread _converter;
  std::mutex _mutex;
  std::condition_variable _wake;
  std::optional<QVideoFrame> _pending;
  bool _stop = false;
  // Stream frames come back here once the relay, the screen and the workers are done
  // with them, so packing the next one reuses their memory.
  ekyc_sdk::RecyclingPool<ekyc_sdk::CameraFrame> _frames;
};

// The library's frame for a Qt video frame; format unknown when it cannot be read.
ekyc_sdk::CameraFrame cameraFrameFromVideoFrame(QVideoFrame frame);
// The same into `into`, reusing its buffers; false when the frame cannot be read.
bool cameraFrameFromVideoFrameInto(QVideoFrame frame, ekyc_sdk::CameraFrame& into);

}  // namespace ekyc
