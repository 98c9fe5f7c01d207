#pragma once

#include "../camera_facility.h"
#include "camera_frame_relay.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVideoFrame>

#include <functional>
#include <memory>

namespace ekyc {

class CameraSession;

// One camera for one screen, made by CameraFacility::createController (the flow goes
// through AppConfig::getCameraController). Screen thread only.
//
// States: uninitialised → (initialize) initialising → ready → (release) released.
// A failed initialise goes back to uninitialised with nothing left open; release is final.
//
// - initialize(): opens the camera and starts the preview. Throws CameraException (the
//   implementation's code, or "CameraReleased" when release came first or meanwhile).
// - startImageStream(consumer): every frame goes to the consumer on the screen thread,
//   newest first (frames the consumer had no time for are dropped, not queued). The
//   frame layouts are the verification library's: YUV 4:2:0 with the luma plane's rows
//   exactly `width` bytes and the chroma planes' own row and pixel strides (the last
//   chroma row may end at its last valid byte), or one packed BGRA plane.
// - startVideoRecording()/stopVideoRecording(): an MP4 file without sound in a private
//   temporary folder; stop returns its path. The image stream may run meanwhile.
// - release(): stops everything and closes the camera; idempotent, safe while initialise
//   or a recording runs; the destructor releases too (in the background).
//
// A stream that breaks while it runs (camera taken away, device error) ends the stream and
// is reported once through errorOccurred; the camera stays open, and the stream may be
// started again.
//
// The preview for EKycCameraPreview: previewFrame() with previewFrameChanged(), upright,
// as the applicant should see it.
class CameraController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool initialized READ isInitialized NOTIFY changed)
  Q_PROPERTY(bool streamingImages READ isStreamingImages NOTIFY changed)
  Q_PROPERTY(bool recordingVideo READ isRecordingVideo NOTIFY changed)
  Q_PROPERTY(double previewAspectRatio READ previewAspectRatio NOTIFY changed)

 public:
  enum class State { Uninitialized, Initializing, Ready, Released };

  CameraController(CameraDescription camera, ResolutionPreset preset, bool enableAudio,
                   std::shared_ptr<CameraSession> session);
  ~CameraController() override;

  const CameraDescription& description() const { return _camera; }
  ResolutionPreset resolutionPreset() const { return _preset; }
  bool audioEnabled() const { return _audio; }

  State state() const { return _state; }
  bool isInitialized() const { return _state == State::Ready; }
  bool isStreamingImages() const { return _streaming; }
  bool isRecordingVideo() const { return _recording; }
  // Sensor frame width over height, before the sensor orientation turn (landscape
  // sensors give more than 1); 1 before initialise.
  double previewAspectRatio() const;
  // Sensor frame size; empty before initialise.
  QSize previewSize() const { return _previewSize; }

  QCoro::Task<void> initialize();
  void startImageStream(CameraFrameRelay::FrameConsumer consumer);  // throws CameraException
  void stopImageStream();
  // Nothing to prepare on these cameras; checks the state, so a screen can call it before
  // startVideoRecording as phone camera plugins want.
  QCoro::Task<void> prepareForVideoRecording();
  QCoro::Task<void> startVideoRecording();
  QCoro::Task<QString> stopVideoRecording();
  QCoro::Task<void> release();

  QVideoFrame previewFrame() const { return _previewFrame; }

  // The relay between camera and screen thread (its counters serve tests and benchmarks).
  const CameraFrameRelay& relay() const;

 signals:
  // Any state property changed.
  void changed();
  void previewFrameChanged();
  void errorOccurred(const QString& code, const QString& description);

 private:
  // What a running coroutine needs after the controller may be gone.
  struct Core;
  static QCoro::Task<void> closeOnce(std::shared_ptr<Core> core);
  void requireReady(const char* what) const;
  void setReleased();

  CameraDescription _camera;
  ResolutionPreset _preset;
  bool _audio;
  std::shared_ptr<Core> _core;
  State _state = State::Uninitialized;
  bool _streaming = false;
  bool _recording = false;
  QString _recordingPath;
  QSize _previewSize;
  QVideoFrame _previewFrame;
};

}  // namespace ekyc
