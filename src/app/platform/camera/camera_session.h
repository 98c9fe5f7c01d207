#pragma once

#include "../camera_facility.h"
#include "camera_frame_relay.h"

#include <QCoro/QCoroTask>
#include <QSize>

#include <memory>

namespace ekyc {

// The device side of one controller, written once per camera implementation (simulated,
// Qt Multimedia, and the phone adapters of docs/cameras). The controller calls it on the
// screen thread only and keeps every lifecycle rule itself (state checks, release during
// initialise, idempotent release), so a session only has to do what each call says.
//
// Frames and preview pictures go to the relay, from any thread, from open() on until
// close() has returned.
class CameraSession {
 public:
  virtual ~CameraSession() = default;

  // Opens the device and starts the preview. Returns the sensor's frame size (before the
  // sensor orientation turn). Throws CameraException; after a throw nothing stays open.
  virtual QCoro::Task<QSize> open(std::shared_ptr<CameraFrameRelay> relay) = 0;
  // Starts or stops producing stream frames (the preview runs regardless). Starting may
  // throw CameraException.
  virtual void setImageStreamEnabled(bool enabled) = 0;
  // Records the frames as shown, without sound, to an MP4 file at this path.
  virtual QCoro::Task<void> startRecording(QString mp4Path) = 0;
  // Returns when the file is complete. Throws CameraException when it could not be written.
  virtual QCoro::Task<void> stopRecording() = 0;
  // Stops everything (an unfinished recording is abandoned). After it returns the relay is
  // not called any more. Called once, also after a failed open().
  virtual QCoro::Task<void> close() = 0;
};

}  // namespace ekyc
