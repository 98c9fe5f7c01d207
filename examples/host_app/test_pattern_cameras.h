#pragma once

#include "app/platform/camera_facility.h"

// The host's cameras. A bank app wires the phone's camera here (docs/cameras); this one
// films a moving test pattern, so the example runs on any machine: a back camera whose
// sensor lies at 90° (as on a phone) and an upright front camera.
class TestPatternCameras : public ekyc::CameraFacility {
 public:
  std::vector<ekyc::CameraDescription> availableCameras() override;

 protected:
  std::shared_ptr<ekyc::CameraSession> createSession(const ekyc::CameraDescription& camera,
                                                     ekyc::ResolutionPreset preset, bool enableAudio) override;
};
