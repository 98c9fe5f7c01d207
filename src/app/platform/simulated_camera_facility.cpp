#include "simulated_camera_facility.h"

#include "camera/camera_resolution.h"
#include "camera/simulated_camera_session.h"
#include "operating_system.h"

namespace ekyc {

SimulatedCameraFacility::SimulatedCameraFacility(std::vector<CameraDescription> cameras)
    : _cameras(std::move(cameras)), _settings(std::make_shared<Settings>()) {
  _settings->scene = std::make_shared<GeneratedScene>();
}

SimulatedCameraFacility::~SimulatedCameraFacility() = default;

void SimulatedCameraFacility::setCameras(std::vector<CameraDescription> cameras) { _cameras = std::move(cameras); }
void SimulatedCameraFacility::failListingWith(std::optional<CameraException> error) { _listingError = std::move(error); }

void SimulatedCameraFacility::setScene(std::shared_ptr<const CameraScene> scene) {
  std::lock_guard lock(_settings->mutex);
  _settings->scene = std::move(scene);
}

void SimulatedCameraFacility::setFrameLayout(std::optional<FrameLayout> layout) {
  std::lock_guard lock(_settings->mutex);
  _settings->layout = layout;
}

void SimulatedCameraFacility::setFramesPerSecond(int framesPerSecond) {
  std::lock_guard lock(_settings->mutex);
  _settings->framesPerSecond = framesPerSecond;
}

void SimulatedCameraFacility::setOpenDelay(int milliseconds) {
  std::lock_guard lock(_settings->mutex);
  _settings->openDelayMs = milliseconds;
}

void SimulatedCameraFacility::setSensorSize(std::optional<QSize> size) {
  std::lock_guard lock(_settings->mutex);
  _settings->sensorSize = size;
}

void SimulatedCameraFacility::setFailures(Failures failures) {
  std::lock_guard lock(_settings->mutex);
  _settings->failures = std::move(failures);
}

void SimulatedCameraFacility::breakRunningStream(CameraException error) {
  std::lock_guard lock(_settings->mutex);
  _settings->streamBreak = std::move(error);
}

std::vector<CameraDescription> SimulatedCameraFacility::availableCameras() {
  if (_listingError) throw *_listingError;
  return _cameras;
}

std::shared_ptr<SimulatedCameraSession> SimulatedCameraFacility::lastSession() const { return _lastSession.lock(); }

std::shared_ptr<CameraSession> SimulatedCameraFacility::createSession(const CameraDescription& camera,
                                                                      ResolutionPreset preset, bool /*enableAudio*/) {
  QSize size;
  {
    std::lock_guard lock(_settings->mutex);
    size = _settings->sensorSize.value_or(resolutionFor(preset));
  }
  // AVFoundation hands over upright BGRA; Camera2 the sensor's own picture.
  const bool upright = currentOperatingSystem() == OperatingSystem::iOS;
  auto session = std::make_shared<SimulatedCameraSession>(camera, size, upright, _settings);
  _lastSession = session;
  return session;
}

std::vector<CameraDescription> SimulatedCameraFacility::phoneCameras() {
  return {{QStringLiteral("simulated-back"), CameraLensDirection::Back, 90},
          {QStringLiteral("simulated-front"), CameraLensDirection::Front, 270}};
}

}  // namespace ekyc
