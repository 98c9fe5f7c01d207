#include "qt_camera_facility.h"

#include "camera_resolution.h"
#include "qt_camera_session.h"

#include <QMediaDevices>

namespace ekyc {

std::vector<CameraDescription> QtCameraFacility::availableCameras() {
  std::vector<CameraDescription> cameras;
  for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
    CameraLensDirection direction = CameraLensDirection::External;
    if (device.position() == QCameraDevice::FrontFace) direction = CameraLensDirection::Front;
    if (device.position() == QCameraDevice::BackFace) direction = CameraLensDirection::Back;
    cameras.push_back({QString::fromUtf8(device.id()), direction, 0});
  }
  return cameras;
}

bool QtCameraFacility::hasCamera() { return !QMediaDevices::videoInputs().isEmpty(); }

std::shared_ptr<CameraSession> QtCameraFacility::createSession(const CameraDescription& camera,
                                                               ResolutionPreset preset, bool /*enableAudio*/) {
  return std::make_shared<QtCameraSession>(camera, resolutionFor(preset));
}

}  // namespace ekyc
