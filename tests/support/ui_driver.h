#pragma once

#include "app/automation/screen_automation.h"
#include "app/ekyc_module.h"
#include "app/platform/simulated_camera_facility.h"
#include "app/platform/url_opener.h"
#include "fake_host_bridge.h"
#include "loopback_guard.h"

#include <QQuickItem>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

namespace ekyc::testing {

// Puts the process-wide state back to what a new process starts with, with the bundled
// logo as the default one (the build's default lies outside this machine).
void resetProcessState();

// Runs the whole module in-process, headless, with a scripted host and simulated cameras,
// and drives it through ScreenAutomation.
class UiDriver : public ScreenAutomation {
 public:
  struct Options {
    // What the host answers to "set_config"; nullopt: the host has no handler.
    std::optional<QString> configAnswer = QStringLiteral("{}");
    std::vector<CameraDescription> cameras = SimulatedCameraFacility::phoneCameras();
    QSize screenSize{390, 844};
    double topInset = 0;
    double bottomInset = 0;
    // A host of the caller's instead of the scripted one (which then sees no calls).
    HostBridge* host = nullptr;
    // The screens' network access (pictures) instead of the loopback-only one.
    QQmlNetworkAccessManagerFactory* network = nullptr;
    // The module's TLS options.
    QString caBundlePath;
    QStringList pinnedPublicKeys;
  };

  UiDriver();
  explicit UiDriver(Options options);
  ~UiDriver() override;
  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;

  // Starts the module and waits until the first screen is on the window.
  bool start();

  EKycModule& module() { return *_module; }
  Navigator& navigator() { return _module->navigator(); }
  FakeHostBridge& host() { return _host; }
  SimulatedCameraFacility& cameraFacility() { return _cameras; }
  RecordingUrlOpener& urlOpener() { return _urlOpener; }

 private:
  Options _options;
  FakeHostBridge _host;
  SimulatedCameraFacility _cameras;
  RecordingUrlOpener _urlOpener;
  LoopbackOnlyNetworkFactory _network;
  std::unique_ptr<EKycModule> _module;
};

}  // namespace ekyc::testing
