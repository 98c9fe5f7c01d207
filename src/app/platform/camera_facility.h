#pragma once

// The phone's cameras as the flow sees them.
//
//   CameraFacility     lists the cameras and makes a CameraController per camera.
//   CameraController   one camera for one screen: initialise, preview, image stream,
//                      video recording, release (camera/camera_controller.h).
//   CameraSession      what an implementation (simulated, Qt Multimedia, Camera2,
//                      AVFoundation) writes: the device side only; the controller keeps
//                      the lifecycle rules for all of them (camera/camera_session.h).
//
// A screen that uses a camera:
//
//   auto controller = AppConfig::instance().getCameraController(camera);
//   connect(controller.get(), &CameraController::changed, this, &Screen::rebuild);
//   co_await controller->initialize();           // throws CameraException
//   controller->startImageStream([this](CameraFramePtr frame) { _latest = frame; });
//   ...  EKycCameraPreview { controller: screen.controller }  in the view
//   co_await controller->startVideoRecording();
//   const QString mp4 = co_await controller->stopVideoRecording();
//   co_await controller->release();              // idempotent; the destructor also releases
//
// Everything above runs on the screen thread. Frames are produced on the camera's own
// thread and reach the stream callback on the screen thread, newest first: a callback that
// is slow makes frames drop, never queue up, and never holds the camera back.

#include "camera/camera_exception.h"

#include <QString>

#include <memory>
#include <vector>

namespace ekyc {

class CameraController;
class CameraSession;

enum class CameraLensDirection { Front, Back, External };

struct CameraDescription {
  QString name;
  CameraLensDirection lensDirection = CameraLensDirection::Back;
  int sensorOrientation = 0;  // degrees the sensor image must turn clockwise to stand upright

  bool operator==(const CameraDescription&) const = default;
};

// Sensor sizes (landscape, before the sensor orientation turn) in resolutionFor().
enum class ResolutionPreset { Low, Medium, High, VeryHigh, UltraHigh, Max };

// The phone's cameras. Desktop and test builds provide their own.
class CameraFacility {
 public:
  virtual ~CameraFacility() = default;
  // May throw CameraException.
  virtual std::vector<CameraDescription> availableCameras() = 0;
  // A new, uninitialised controller over a session of this facility.
  std::unique_ptr<CameraController> createController(const CameraDescription& camera, ResolutionPreset preset,
                                                     bool enableAudio);

 protected:
  // The device side for one controller; nothing is opened before CameraSession::open.
  virtual std::shared_ptr<CameraSession> createSession(const CameraDescription& camera, ResolutionPreset preset,
                                                       bool enableAudio) = 0;
};

}  // namespace ekyc

// Controllers are handed out by value of unique_ptr: their full type comes with this header.
#include "camera/camera_controller.h"
