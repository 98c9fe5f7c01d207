// A bank app that opens the eKYC flow full screen. Run with a display, or headless:
//   QT_QPA_PLATFORM=offscreen ekyc_host_app --screenshot first.png
// which writes the first screen to a PNG once it is drawn and exits.
#include "host_bridge.h"
#include "test_pattern_cameras.h"

#include "app/ekyc_module.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Write the first screen here and exit."),
                                      QStringLiteral("png"));
  const QCommandLineOption backend(QStringLiteral("env"), QStringLiteral("Backend environment: prod, pilot or dev."),
                                   QStringLiteral("env"), QStringLiteral("dev"));
  parser.addOptions({screenshot, backend});
  parser.addHelpOption();
  parser.process(app);

  BankHostBridge host(QStringLiteral(R"({"partner_code": "EXAMPLE", "color": "#1E9F5A", "device_type": "MOBILE",
                                         "campaign_id": "HOST-APP", "env": "%1"})")
                          .arg(parser.value(backend)));
  TestPatternCameras cameras;

  ekyc::ModuleOptions options;
  options.host = &host;
  options.cameraFacility = &cameras;
  options.screenSize = {390, 844};
  options.modelAssetRoot = QStringLiteral(EKYC_HOST_MODEL_ROOT);
  options.defaultLogoUrl = QStringLiteral("qrc:/assets/images/logo_default.png");  // shipped in the module
  ekyc::EKycModule module(options);
  QObject::connect(&module, &ekyc::EKycModule::flowExited, &app, [&host] {
    std::printf("HOST: the flow closed%s\n", host.result().isEmpty() ? "" : " with a result");
    QCoreApplication::quit();
  });
  if (!module.start()) {
    std::fprintf(stderr, "HOST: the module did not start\n");
    return 1;
  }

  // The first screen is there once the root stack holds it and the window has drawn it
  // after the configuration answer came back (the banner takes the brand colour).
  const QString path = parser.value(screenshot);
  QElapsedTimer waited;
  int framesDrawn = 0;
  if (parser.isSet(screenshot)) {
    auto* timer = new QTimer(&app);
    waited.start();
    QObject::connect(module.window(), &QQuickWindow::frameSwapped, &app, [&framesDrawn] { ++framesDrawn; });
    QObject::connect(timer, &QTimer::timeout, &app, [&, timer] {
      const bool ready = module.navigator().depth() >= 1 && framesDrawn >= 2;
      if (!ready && waited.elapsed() < 20000) {
        module.window()->update();
        return;
      }
      timer->stop();
      const QImage image = module.window()->grabWindow();
      const bool saved = ready && !image.isNull() && image.save(path);
      std::printf("HOST: %s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
      QCoreApplication::exit(saved ? 0 : 1);
    });
    timer->start(50);
  }
  return QGuiApplication::exec();
}
