#include "../camera_facility.h"

#include "camera_controller.h"

namespace ekyc {

std::unique_ptr<CameraController> CameraFacility::createController(const CameraDescription& camera,
                                                                   ResolutionPreset preset, bool enableAudio) {
  return std::make_unique<CameraController>(camera, preset, enableAudio, createSession(camera, preset, enableAudio));
}

}  // namespace ekyc
