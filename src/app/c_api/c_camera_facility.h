#pragma once

#include "../platform/camera_facility.h"
#include "ekyc.h"

namespace ekyc::c_api {

// The cameras of a C host's adapter (ekyc_camera_adapter), as the flow's CameraFacility.
class CCameraFacility : public CameraFacility {
 public:
  explicit CCameraFacility(const ekyc_camera_adapter& adapter) : _adapter(adapter) {}
  // Throws CameraException when the adapter cannot describe a camera.
  std::vector<CameraDescription> availableCameras() override;

 protected:
  std::shared_ptr<CameraSession> createSession(const CameraDescription& camera, ResolutionPreset preset,
                                               bool enableAudio) override;

 private:
  ekyc_camera_adapter _adapter;
};

}  // namespace ekyc::c_api
