#pragma once

#include "../simulated_camera_facility.h"
#include "camera_session.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace ekyc {

class RecordingEncoder;

// One simulated camera: a thread that plays the facility's scene at its frame rate,
// sends every picture to the preview, builds stream frames only while they are wanted,
// and hands pictures to the recording's encoder, which runs on a thread of its own.
class SimulatedCameraSession : public CameraSession {
 public:
  SimulatedCameraSession(CameraDescription camera, QSize sensorSize, bool uprightFrames,
                         std::shared_ptr<SimulatedCameraFacility::Settings> settings);
  ~SimulatedCameraSession() override;

  QCoro::Task<QSize> open(std::shared_ptr<CameraFrameRelay> relay) override;
  void setImageStreamEnabled(bool enabled) override;
  QCoro::Task<void> startRecording(QString mp4Path) override;
  QCoro::Task<void> stopRecording() override;
  QCoro::Task<void> close() override;

  bool isOpen() const { return _thread.joinable(); }
  long long framesPlayed() const { return _played.load(); }
  // Frames that went into the last (or the running) recording.
  int framesRecorded() const;
  int framesPerSecond() const { return _fps; }
  QString recordingCodec() const;

 private:
  void run();
  void playFrame(long long index);
  void stopThread();

  const CameraDescription _camera;
  const QSize _sensorSize;
  const bool _upright;
  const std::shared_ptr<SimulatedCameraFacility::Settings> _settings;
  int _fps = 30;

  std::shared_ptr<CameraFrameRelay> _relay;
  std::thread _thread;
  std::mutex _wakeMutex;
  std::condition_variable _wake;
  bool _stop = false;
  std::atomic<bool> _streaming{false};
  std::atomic<long long> _played{0};

  // Camera thread only: the last picture's data, reused while the scene shows it.
  struct Cached;
  std::unique_ptr<Cached> _cached;

  mutable std::mutex _recordMutex;
  std::shared_ptr<RecordingEncoder> _encoder;  // the running recording's
  std::chrono::steady_clock::time_point _recordingStart;
  int _recorded = 0;  // of the last finished recording
  QString _codec;
};

}  // namespace ekyc
