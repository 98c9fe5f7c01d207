#pragma once

#include "build_context.h"
#include "loading_overlay.h"
#include "navigation/navigator.h"
#include "notifier_registry.h"
#include "platform/camera_facility.h"
#include "safe_area_insets.h"

#include <QObject>
#include <QSize>
#include <QStringList>

#include <memory>
#include <vector>

class QQmlApplicationEngine;
class QQmlNetworkAccessManagerFactory;
class QQuickWindow;

namespace ekyc {

class HostBridge;
class ModuleNetworkFactory;
class UrlOpener;

struct ModuleOptions {
  HostBridge* host = nullptr;                // required; outlives the module
  CameraFacility* cameraFacility = nullptr;  // required; outlives the module
  UrlOpener* urlOpener = nullptr;            // optional; without one no address opens
  QSize screenSize{390, 844};                // points
  double topInset = 0;                       // status bar or notch; negative counts as 0
  double bottomInset = 0;                    // home-indicator area; negative counts as 0
  // Optional; outlives the module. Makes the network access of the screens (the logo),
  // e.g. to go through the host's proxy.
  QQmlNetworkAccessManagerFactory* networkAccessManagerFactory = nullptr;
  // Folder whose "models/" holds the verification library's models; empty: the build's
  // (an installed package gives it as ekyc_MODEL_ASSET_ROOT).
  QString modelAssetRoot;
  // Logo stored when the host sends none or one that is not an http(s) address; empty: the
  // build's address. A host without network gives a local one (qrc:, file:).
  QString defaultLogoUrl;
  // TLS towards the backend, for its requests, its contract page and its pictures alike:
  // a PEM file of the certificate authorities trusted in place of the system's (empty: the
  // system's trust store), and optional pins, the base64 SHA-256 of the backend's public key
  // (SubjectPublicKeyInfo), "sha256//" in front optional; with pins, any other key is refused.
  QString caBundlePath;
  QStringList pinnedPublicKeys;
  // Development only: plain http:// to a backend outside this machine. Loopback needs no switch.
  bool allowCleartext = false;
};

// The whole flow as one full-screen module: lists the cameras, registers the step
// notifiers at the root, lays out the loading overlay and the shell with the root stack,
// and opens step 1.
class EKycModule : public QObject, public BuildContext {
  Q_OBJECT

 public:
  explicit EKycModule(ModuleOptions options, QObject* parent = nullptr);
  ~EKycModule() override;

  // Runs the entry sequence and shows the window. Returns false when the shell did not load.
  bool start();

  Navigator& navigator() override { return _navigator; }
  double screenWidth() const override { return _options.screenSize.width(); }
  double screenHeight() const override { return _options.screenSize.height(); }
  double topInset() const override { return _safeArea.top(); }
  double bottomInset() const override { return _safeArea.bottom(); }
  // What the screens lay out inside; bound by them as "safeArea".
  SafeAreaInsets& safeArea() { return _safeArea; }

  NotifierRegistry& notifiers() { return _notifiers; }
  LoadingOverlay& loadingOverlay() { return _loadingOverlay; }
  const std::vector<CameraDescription>& cameras() const { return _cameras; }
  QQmlApplicationEngine& engine() { return *_engine; }
  QQuickWindow* window() const { return _window; }

 signals:
  // The flow asked the system navigator to leave it.
  void flowExited();

 private:
  void listCameras();
  void buildHome();

  ModuleOptions _options;
  std::vector<CameraDescription> _cameras;
  NotifierRegistry _notifiers;
  LoadingOverlay _loadingOverlay;
  SafeAreaInsets _safeArea;
  Navigator _navigator;
  std::unique_ptr<ModuleNetworkFactory> _networkFactory;  // outlives the engine
  std::unique_ptr<QQmlApplicationEngine> _engine;
  QQuickWindow* _window = nullptr;
};

// Fonts, QML types and the pinned Controls style; once per process, before any engine.
void initialiseScreenToolkit();

}  // namespace ekyc
