#pragma once

#include "camera_facility.h"

#include <optional>

namespace ekyc {

// Desktop/test cameras: reports a configurable list (or a configurable camera error) and
// hands out controllers that only remember how they were asked for.
class SimulatedCameraFacility : public CameraFacility {
 public:
  explicit SimulatedCameraFacility(std::vector<CameraDescription> cameras = {}) : _cameras(std::move(cameras)) {}

  void setCameras(std::vector<CameraDescription> cameras) { _cameras = std::move(cameras); }
  void failListingWith(std::optional<CameraException> error) { _listingError = std::move(error); }

  std::vector<CameraDescription> availableCameras() override;
  std::unique_ptr<CameraController> createController(const CameraDescription& camera, ResolutionPreset preset,
                                                     bool enableAudio) override;

  // A usual phone: back camera first, then the front one.
  static std::vector<CameraDescription> phoneCameras();

 private:
  std::vector<CameraDescription> _cameras;
  std::optional<CameraException> _listingError;
};

}  // namespace ekyc
