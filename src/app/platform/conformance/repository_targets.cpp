#include "repository_targets.h"

#include "../camera/qt_camera_facility.h"
#include "../camera/simulated_camera_session.h"
#include "../simulated_camera_facility.h"

namespace ekyc::conformance {
namespace {

class SimulatedTarget : public CameraTarget {
 public:
  explicit SimulatedTarget(bool iosFrames) : _facility(SimulatedCameraFacility::phoneCameras()) {
    _facility.setSensorSize(QSize(320, 240));
    _facility.setFrameLayout(iosFrames ? FrameLayout::Bgra : FrameLayout::PaddedNv21);
  }
  CameraFacility& facility() override { return _facility; }
  void slowDownOpening() override { _facility.setOpenDelay(150); }
  CameraDescription cameraThatFailsToOpen() override {
    _facility.setFailures({CameraException(QStringLiteral("CameraAccessDenied"), QStringLiteral("injected")), {}, {}});
    return SimulatedCameraFacility::phoneCameras()[0];
  }
  void restoreOpening() override {
    _facility.setFailures({});
    _facility.setOpenDelay(0);
  }
  std::optional<bool> deviceOpen() override {
    const auto session = _facility.lastSession();
    return session && session->isOpen();
  }
  std::optional<int> framesRecorded() override {
    const auto session = _facility.lastSession();
    return session ? std::optional<int>(session->framesRecorded()) : std::nullopt;
  }

 private:
  SimulatedCameraFacility _facility;
};

}  // namespace

std::unique_ptr<CameraTarget> simulatedTarget(bool iosFrames) { return std::make_unique<SimulatedTarget>(iosFrames); }

std::unique_ptr<CameraTarget> webcamTarget() { return targetOf(std::make_unique<QtCameraFacility>()); }

}  // namespace ekyc::conformance
