#pragma once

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

// Runs the whole module in-process, headless, and drives it the way a finger would:
// items are found by objectName, tapped, typed into and read; screenshots are PNGs.
class UiDriver {
 public:
  struct Options {
    // What the host answers to "set_config"; nullopt: the host has no handler.
    std::optional<QString> configAnswer = QStringLiteral("{}");
    std::vector<CameraDescription> cameras = SimulatedCameraFacility::phoneCameras();
    QSize screenSize{390, 844};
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
  ~UiDriver();
  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;

  // Starts the module and waits until the first screen is on the window.
  bool start();

  EKycModule& module() { return *_module; }
  Navigator& navigator() { return _module->navigator(); }
  FakeHostBridge& host() { return _host; }
  SimulatedCameraFacility& cameraFacility() { return _cameras; }
  RecordingUrlOpener& urlOpener() { return _urlOpener; }
  QQuickWindow* window() const { return _module->window(); }

  // The visible item with this objectName that stands highest on the stack; null if none.
  QQuickItem* find(const QString& objectName) const;
  bool tap(const QString& objectName);
  bool tapItem(QQuickItem* item);
  bool tapAt(QPointF scenePoint);
  // A tap on the bottom corner, where screens keep no control: takes the focus away.
  bool tapOutside();
  // Taps the field to focus it, then types the text key by key.
  bool type(const QString& objectName, const QString& text);
  // One key press and release on whatever has the focus.
  void pressKey(Qt::Key key);
  QVariant property(const QString& objectName, const char* name) const;

  // Runs the event loop until the condition holds or the bound passes.
  bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
  bool waitForItem(const QString& objectName, int timeoutMs = 5000);
  // Runs the event loop for a while (lets timers and queued replies through).
  void pump(int milliseconds = 20);

  bool screenshot(const QString& path);

 private:
  Options _options;
  FakeHostBridge _host;
  SimulatedCameraFacility _cameras;
  RecordingUrlOpener _urlOpener;
  LoopbackOnlyNetworkFactory _network;
  std::unique_ptr<EKycModule> _module;
};

}  // namespace ekyc::testing
