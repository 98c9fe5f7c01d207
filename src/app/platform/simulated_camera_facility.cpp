#include "simulated_camera_facility.h"

namespace ekyc {
namespace {

class SimulatedCameraController : public CameraController {
 public:
  SimulatedCameraController(CameraDescription camera, ResolutionPreset preset, bool audio)
      : _camera(std::move(camera)), _preset(preset), _audio(audio) {}
  const CameraDescription& description() const override { return _camera; }
  ResolutionPreset resolutionPreset() const override { return _preset; }
  bool audioEnabled() const override { return _audio; }

 private:
  CameraDescription _camera;
  ResolutionPreset _preset;
  bool _audio;
};

}  // namespace

std::vector<CameraDescription> SimulatedCameraFacility::availableCameras() {
  if (_listingError) throw *_listingError;
  return _cameras;
}

std::unique_ptr<CameraController> SimulatedCameraFacility::createController(const CameraDescription& camera,
                                                                            ResolutionPreset preset,
                                                                            bool enableAudio) {
  return std::make_unique<SimulatedCameraController>(camera, preset, enableAudio);
}

std::vector<CameraDescription> SimulatedCameraFacility::phoneCameras() {
  return {{QStringLiteral("simulated-back"), CameraLensDirection::Back, 90},
          {QStringLiteral("simulated-front"), CameraLensDirection::Front, 270}};
}

}  // namespace ekyc
