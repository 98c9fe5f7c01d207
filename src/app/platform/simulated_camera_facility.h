#pragma once

#include "camera/camera_scene.h"
#include "camera/camera_session.h"
#include "camera/sensor_frame_encoder.h"
#include "camera_facility.h"

#include <QSize>

#include <memory>
#include <mutex>
#include <optional>

namespace ekyc {

class SimulatedCameraSession;

// Desktop and test cameras: a configurable list (or camera error), each camera playing a
// scene at a set frame rate in a set layout, with a real MP4 recording. The sensor image
// is the scene turned by the camera's sensor orientation, as a phone's sensor sees it; in
// the iOS behaviour frames are upright BGRA, as AVFoundation delivers them.
//
// Everything here may be changed while cameras run (a new scene shows from the next
// frame); a failure set here is raised by the next call that would meet it.
class SimulatedCameraFacility : public CameraFacility {
 public:
  struct Failures {
    std::optional<CameraException> initialize;  // open() throws it
    std::optional<CameraException> stream;      // startImageStream throws it
    std::optional<CameraException> recording;   // startVideoRecording throws it
  };

  explicit SimulatedCameraFacility(std::vector<CameraDescription> cameras = {});
  ~SimulatedCameraFacility() override;

  void setCameras(std::vector<CameraDescription> cameras);
  void failListingWith(std::optional<CameraException> error);

  void setScene(std::shared_ptr<const CameraScene> scene);
  // Unset: padded NV21 sensor frames, or upright BGRA when the flow behaves as on iOS.
  void setFrameLayout(std::optional<FrameLayout> layout);
  void setFramesPerSecond(int framesPerSecond);
  // How long open() takes (a phone takes a few hundred milliseconds).
  void setOpenDelay(int milliseconds);
  // Sensor size instead of the preset's (tests keep frames small).
  void setSensorSize(std::optional<QSize> size);
  void setFailures(Failures failures);
  // The next frame of a streaming camera breaks its stream with this error (once).
  void breakRunningStream(CameraException error);

  std::vector<CameraDescription> availableCameras() override;

  // The session of the controller made last (tests read what it played and recorded).
  std::shared_ptr<SimulatedCameraSession> lastSession() const;

  // A usual phone: back camera first (sensor at 90°), then the front one (270°).
  static std::vector<CameraDescription> phoneCameras();

  // What sessions read; shared with them so that changes reach running cameras.
  struct Settings {
    mutable std::mutex mutex;
    std::shared_ptr<const CameraScene> scene;
    std::optional<FrameLayout> layout;
    int framesPerSecond = 30;
    int openDelayMs = 0;
    std::optional<QSize> sensorSize;
    Failures failures;
    std::optional<CameraException> streamBreak;
  };

 protected:
  std::shared_ptr<CameraSession> createSession(const CameraDescription& camera, ResolutionPreset preset,
                                               bool enableAudio) override;

 private:
  std::vector<CameraDescription> _cameras;
  std::optional<CameraException> _listingError;
  std::shared_ptr<Settings> _settings;
  std::weak_ptr<SimulatedCameraSession> _lastSession;
};

}  // namespace ekyc
