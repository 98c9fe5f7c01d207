#pragma once

#include "../camera_facility.h"

namespace ekyc {

// Desktop webcams through Qt Multimedia (QMediaDevices, QCamera, QMediaCaptureSession,
// QVideoSink, QMediaRecorder without an audio input). Webcams deliver upright pictures:
// the sensor orientation is 0. Frames: NV12, NV21, YUV420P and YV12 as YUV 4:2:0 with the
// pixel stride the format implies; BGRA/BGRX as BGRA; anything else through
// QVideoFrame::toImage as BGRA.
class QtCameraFacility : public CameraFacility {
 public:
  std::vector<CameraDescription> availableCameras() override;
  static bool hasCamera();

 protected:
  std::shared_ptr<CameraSession> createSession(const CameraDescription& camera, ResolutionPreset preset,
                                               bool enableAudio) override;
};

}  // namespace ekyc
