#include "desktop_run.h"

#include "../../apis/api_helper.h"
#include "../ekyc_module.h"
#include "reference_backend_process.h"
#include "../host/desktop_host_bridge.h"
#include "../log.h"
#include "../platform/operating_system.h"
#include "../platform/camera/app_lifecycle.h"
#include "../platform/camera/qt_camera_facility.h"
#include "../platform/simulated_camera_facility.h"
#include "../platform/url_opener.h"
#include "../platform/web_view_setup.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace ekyc {
namespace {

bool hasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

struct DesktopOptions {
  DesktopHostBridge::Options host;
  std::optional<OperatingSystem> os;
  QString cameras = QStringLiteral("phone");
  std::shared_ptr<const CameraScene> cameraScene;
  std::optional<FrameLayout> cameraLayout;
  int cameraFps = 30;
  int backgroundAfterMs = -1;  // simulate the app leaving the foreground
  int backgroundForMs = 1000;
  double topInset = 0;
  double bottomInset = 0;
  QString screenshotPath;
  QString backendUrl;    // an already running backend
  QString backendState;  // state folder of the embedded one
  bool noBackend = false;
  bool customConfig = false;
  QString caBundle;       // TLS: the authorities to trust in place of the system's
  QStringList pins;       // TLS: the backend's pinned public keys
};

std::optional<DesktopOptions> parseOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("eKYC account opening, run with a simulated host and cameras."));
  parser.addHelpOption();
  const QCommandLineOption configFile(QStringLiteral("host-config"), QStringLiteral("JSON file the host answers \"set_config\" with."), QStringLiteral("file"));
  const QCommandLineOption configJson(QStringLiteral("host-config-json"), QStringLiteral("JSON text the host answers \"set_config\" with."), QStringLiteral("json"));
  const QCommandLineOption noConfig(QStringLiteral("no-config-handler"), QStringLiteral("The host has no \"set_config\" handler."));
  const QCommandLineOption closeAnswer(QStringLiteral("close-answer"), QStringLiteral("What the host answers to \"close\" (default true)."), QStringLiteral("text"), QStringLiteral("true"));
  const QCommandLineOption noClose(QStringLiteral("no-close-handler"), QStringLiteral("The host has no \"close\" handler."));
  const QCommandLineOption hostLog(QStringLiteral("host-log"), QStringLiteral("File that records every host call."), QStringLiteral("file"));
  const QCommandLineOption os(QStringLiteral("os"), QStringLiteral("Behave as on ios, android or other."), QStringLiteral("system"));
  const QCommandLineOption cameras(QStringLiteral("cameras"), QStringLiteral("phone (simulated back and front), webcam (this computer's, else phone), none, or error."), QStringLiteral("kind"), QStringLiteral("phone"));
  const QCommandLineOption cameraScene(QStringLiteral("camera-scene"), QStringLiteral("What the simulated cameras film: generated, or image files separated by commas."), QStringLiteral("scene"), QStringLiteral("generated"));
  const QCommandLineOption cameraLayout(QStringLiteral("camera-layout"), QStringLiteral("Simulated frame layout: i420, nv12, nv21, padded-i420, padded-nv21 (default), bgra, padded-bgra."), QStringLiteral("layout"));
  const QCommandLineOption cameraFps(QStringLiteral("camera-fps"), QStringLiteral("Frames per second of the simulated cameras."), QStringLiteral("fps"), QStringLiteral("30"));
  const QCommandLineOption background(QStringLiteral("simulate-background"), QStringLiteral("Leave the foreground after MS milliseconds and come back FOR milliseconds later (default 1000)."), QStringLiteral("ms[:for]"));
  const QCommandLineOption topInset(QStringLiteral("top-inset"), QStringLiteral("Status bar or notch height in points."), QStringLiteral("points"), QStringLiteral("0"));
  const QCommandLineOption inset(QStringLiteral("bottom-inset"), QStringLiteral("Home-indicator height in points."), QStringLiteral("points"), QStringLiteral("0"));
  const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Write the first screen to this PNG and exit."), QStringLiteral("png"));
  const QCommandLineOption backendUrl(QStringLiteral("backend-url"), QStringLiteral("Talk to this backend instead of starting the reference backend."), QStringLiteral("url"));
  const QCommandLineOption backendState(QStringLiteral("backend-state"), QStringLiteral("State folder of the reference backend (kept between runs)."), QStringLiteral("dir"));
  const QCommandLineOption noBackend(QStringLiteral("no-backend"), QStringLiteral("Start no backend; use the build's addresses for the configured environment."));
  const QCommandLineOption caBundle(QStringLiteral("ca-bundle"), QStringLiteral("PEM file of the certificate authorities to trust for an https backend, in place of the system's."), QStringLiteral("file"));
  const QCommandLineOption pin(QStringLiteral("pin"), QStringLiteral("Base64 SHA-256 of the backend's public key; any other key is refused (repeatable)."), QStringLiteral("sha256"));
  parser.addOptions({configFile, configJson, noConfig, closeAnswer, noClose, hostLog, os, cameras, cameraScene,
                     cameraLayout, cameraFps, background, topInset, inset, screenshot, backendUrl, backendState, noBackend,
                     caBundle, pin});
  parser.process(arguments);

  DesktopOptions options;
  options.host.configAnswer = DesktopHostBridge::defaultConfigAnswer();
  options.customConfig = parser.isSet(configFile) || parser.isSet(configJson) || parser.isSet(noConfig);
  if (parser.isSet(configFile)) {
    QString error;
    options.host.configAnswer = DesktopHostBridge::readConfigFile(parser.value(configFile), &error);
    if (!options.host.configAnswer) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return std::nullopt;
    }
  }
  if (parser.isSet(configJson)) options.host.configAnswer = parser.value(configJson);
  if (parser.isSet(noConfig)) options.host.configAnswer.reset();
  options.host.closeAnswer = parser.value(closeAnswer);
  if (parser.isSet(noClose)) options.host.closeAnswer.reset();
  options.host.logPath = parser.value(hostLog);
  if (parser.isSet(os)) {
    options.os = parseOperatingSystem(parser.value(os));
    if (!options.os) {
      std::fprintf(stderr, "--os takes ios, android or other\n");
      return std::nullopt;
    }
  }
  options.cameras = parser.value(cameras);
  if (parser.value(cameraScene) != QLatin1String("generated")) {
    QString error;
    options.cameraScene = ImageFileScene::load(parser.value(cameraScene).split(QLatin1Char(',')), 30, &error);
    if (!options.cameraScene) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return std::nullopt;
    }
  }
  if (parser.isSet(cameraLayout)) {
    options.cameraLayout = parseFrameLayout(parser.value(cameraLayout));
    if (!options.cameraLayout) {
      std::fprintf(stderr, "--camera-layout takes i420, nv12, nv21, padded-i420, padded-nv21, bgra or padded-bgra\n");
      return std::nullopt;
    }
  }
  options.cameraFps = std::max(1, parser.value(cameraFps).toInt());
  if (parser.isSet(background)) {
    const QStringList parts = parser.value(background).split(QLatin1Char(':'));
    options.backgroundAfterMs = std::max(0, parts.value(0).toInt());
    if (parts.size() > 1) options.backgroundForMs = std::max(0, parts.value(1).toInt());
  }
  options.topInset = parser.value(topInset).toDouble();
  options.bottomInset = parser.value(inset).toDouble();
  options.screenshotPath = parser.value(screenshot);
  options.backendUrl = parser.value(backendUrl);
  options.backendState = parser.value(backendState);
  options.noBackend = parser.isSet(noBackend);
  options.caBundle = parser.value(caBundle);
  options.pins = parser.values(pin);
  return options;
}

// The webcam when asked for and present; the simulated phone cameras otherwise.
CameraFacility* configureCameras(SimulatedCameraFacility& simulated, QtCameraFacility& webcam,
                                 const DesktopOptions& options) {
  if (options.cameraScene) simulated.setScene(options.cameraScene);
  simulated.setFrameLayout(options.cameraLayout);
  simulated.setFramesPerSecond(options.cameraFps);
  simulated.setOpenDelay(200);  // about what a phone takes
  const QString& kind = options.cameras;
  if (kind == QLatin1String("none")) return &simulated;
  if (kind == QLatin1String("error")) {
    simulated.failListingWith(CameraException(QStringLiteral("CameraAccessDenied"), QStringLiteral("simulated")));
    return &simulated;
  }
  if (kind == QLatin1String("webcam")) {
    if (QtCameraFacility::hasCamera()) return &webcam;
    appLog(QStringLiteral("CAMERA: no webcam found; using the simulated phone cameras"));
  }
  simulated.setCameras(SimulatedCameraFacility::phoneCameras());
  return &simulated;
}

// The desktop has no background: leave the foreground and come back on a timer.
void scheduleBackgroundRoundTrip(QObject* context, int afterMs, int forMs) {
  if (afterMs < 0) return;
  QTimer::singleShot(afterMs, context, [context, forMs] {
    AppLifecycle::instance().simulate(Qt::ApplicationInactive);
    QTimer::singleShot(forMs, context, [] { AppLifecycle::instance().simulate(Qt::ApplicationActive); });
  });
}

}  // namespace

int runDesktop(int argc, char** argv) {
  const bool headless = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !hasDisplay();
  if (headless) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  ekyc::prepareWebView();
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("ekyc"));

  auto options = parseOptions(QGuiApplication::arguments());
  if (!options) return 2;
  if (headless && options->screenshotPath.isEmpty()) options->screenshotPath = QStringLiteral("ekyc_first_screen.png");
  setOperatingSystemOverride(options->os);

  // The embedded default: the reference backend on loopback, in development mode.
  std::unique_ptr<ReferenceBackendProcess> backend;
  if (!options->backendUrl.isEmpty()) {
    ApiHelper::setBaseUrlOverride(options->backendUrl);
  } else if (!options->noBackend) {
    QString error;
    backend = startDevelopmentBackend(options->backendState, &error);
    if (!backend) {
      std::fprintf(stderr, "BACKEND: %s\n", qPrintable(error));
      return 1;
    }
    if (!options->customConfig) options->host.configAnswer = DesktopHostBridge::defaultConfigAnswer(backend->logoUrl());
    std::printf("BACKEND: the reference backend accepts the OTP %s\n", ReferenceBackendProcess::kDevelopmentOtp);
    std::fflush(stdout);
  }

  DesktopHostBridge host(options->host);
  SimulatedCameraFacility simulatedCameras;
  QtCameraFacility webcam;
  RecordingUrlOpener urlOpener;
  CameraFacility* cameraFacility = configureCameras(simulatedCameras, webcam, *options);

  ModuleOptions moduleOptions;
  moduleOptions.host = &host;
  moduleOptions.cameraFacility = cameraFacility;
  moduleOptions.urlOpener = &urlOpener;
  moduleOptions.topInset = options->topInset;
  moduleOptions.bottomInset = options->bottomInset;
  // Plain http:// only to a loopback backend: no cleartext switch here.
  moduleOptions.caBundlePath = options->caBundle;
  moduleOptions.pinnedPublicKeys = options->pins;
  EKycModule module(moduleOptions);
  QObject::connect(&module, &EKycModule::flowExited, &app, [] {
    appLog(QStringLiteral("HOST: the flow was closed"));
    QCoreApplication::quit();
  });
  if (!module.start()) return 1;
  scheduleBackgroundRoundTrip(&app, options->backgroundAfterMs, options->backgroundForMs);

  if (!options->screenshotPath.isEmpty()) {
    const QString path = options->screenshotPath;
    // Give the configuration load and the first frames a moment before the picture.
    QTimer::singleShot(800, &app, [&module, path] {
      const QImage image = module.window()->grabWindow();
      QDir().mkpath(QFileInfo(path).absolutePath());
      const bool saved = !image.isNull() && image.save(path);
      appLog(saved ? QStringLiteral("SCREENSHOT: wrote ") + QFileInfo(path).absoluteFilePath()
                   : QStringLiteral("SCREENSHOT: could not write ") + path);
      QCoreApplication::exit(saved ? 0 : 1);
    });
  }
  return QGuiApplication::exec();
}

}  // namespace ekyc
