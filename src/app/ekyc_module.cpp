#include "ekyc_module.h"

#include "app_config.h"
#include "host/host_channels.h"
#include "log.h"
#include "platform/url_opener.h"
#include "screen_routes.h"
#include "../step_one/ekyc_step_one_screen.h"
#include "../components/ekyc_edit_text_state.h"
#include "../components/camera_preview_item.h"
#include "../components/ekyc_kit.h"
#include "../step_three/card_picture.h"
#include "build_config.h"
#include "../apis/network_trust.h"
#include "../apis/transport_security.h"
#include "ekyc_sdk/ai_service/model_assets.h"

#include <QFontDatabase>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cmath>

namespace ekyc {

void initialiseScreenToolkit() {
  static const bool done = [] {
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    for (const char* font : {":/assets/fonts/svn_gilroy_medium.ttf", ":/assets/fonts/svn_gilroy_semibold.ttf",
                             ":/assets/fonts/svn_gilroy_bold.ttf"}) {
      if (QFontDatabase::addApplicationFont(QString::fromLatin1(font)) < 0) {
        appLog(QStringLiteral("FONT: cannot load ") + QString::fromLatin1(font));
      }
    }
    qmlRegisterType<EKycEditTextState>("EKyc", 1, 0, "EKycEditTextState");
    qmlRegisterUncreatableType<Navigator>("EKyc", 1, 0, "Navigator", QStringLiteral("the root stack is the module's"));
    registerCameraPreviewTypes();
    return true;
  }();
  (void)done;
}

namespace {

// An inset the host got wrong (negative, not a number) leaves that edge to the screens.
double usableInset(double points) { return points > 0 && std::isfinite(points) ? points : 0.0; }

}  // namespace

EKycModule::EKycModule(ModuleOptions options, QObject* parent) : QObject(parent), _options(options) {
  _safeArea.setInsets(usableInset(_options.topInset), usableInset(_options.bottomInset));
  _navigator.setBackBlocker([this] { return _loadingOverlay.isShown(); });
  connect(&_navigator, &Navigator::flowExitRequested, this, &EKycModule::flowExited);
}

EKycModule::~EKycModule() {
  if (AppConfig::instance().buildContextOrNull() == this) AppConfig::instance().setBuildContext(nullptr);
  // Views go before the states they bind to.
  _engine.reset();
}

bool EKycModule::start() {
  initialiseScreenToolkit();
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  HostChannels::setBridge(_options.host);
  AppConfig::instance().setCameraFacility(_options.cameraFacility);
  UrlOpener::setShared(_options.urlOpener);
  if (!_options.defaultLogoUrl.isEmpty()) AppConfig::instance().setDefaultLogoUrl(_options.defaultLogoUrl);
  setTransportSecurity({_options.caBundlePath, _options.pinnedPublicKeys, _options.allowCleartext});
  ekyc_sdk::setModelRoot((_options.modelAssetRoot.isEmpty() ? QString::fromUtf8(build_config::kModelAssetRoot)
                                                             : _options.modelAssetRoot)
                             .toStdString());
  listCameras();
  registerScreenRoutes(_navigator, _notifiers);

  _engine = std::make_unique<QQmlApplicationEngine>();
  _engine->setUiLanguage(QStringLiteral("en_US"));
  _networkFactory = std::make_unique<ModuleNetworkFactory>(_options.networkAccessManagerFactory);
  _engine->setNetworkAccessManagerFactory(_networkFactory.get());
  _engine->addImageProvider(QString::fromLatin1(CardPictureProvider::kId), new CardPictureProvider);
  auto* context = _engine->rootContext();
  context->setContextProperty(QStringLiteral("ekycKit"), &EKycKit::instance());
  context->setContextProperty(QStringLiteral("navigator"), &_navigator);
  context->setContextProperty(QStringLiteral("loadingOverlay"), &_loadingOverlay);
  context->setContextProperty(QStringLiteral("screenSize"), _options.screenSize);
  context->setContextProperty(QStringLiteral("safeArea"), &_safeArea);
  _engine->setInitialProperties({{QStringLiteral("width"), _options.screenSize.width()},
                                 {QStringLiteral("height"), _options.screenSize.height()}});
  _engine->load(QUrl(QStringLiteral("qrc:/ekyc/app/qml/Main.qml")));
  if (_engine->rootObjects().isEmpty()) {
    appLog(QStringLiteral("SHELL: the main view did not load"));
    return false;
  }
  _window = qobject_cast<QQuickWindow*>(_engine->rootObjects().constFirst());
  buildHome();
  return _window != nullptr;
}

void EKycModule::listCameras() {
  try {
    _cameras = _options.cameraFacility ? _options.cameraFacility->availableCameras() : std::vector<CameraDescription>{};
  } catch (const CameraException& error) {
    appLog(QStringLiteral("Error in fetching the cameras: ") + QString::fromUtf8(error.what()));
    _cameras.clear();
  }
}

void EKycModule::buildHome() {
  AppConfig::instance().setBuildContext(this);
  _navigator.setRoot(makeStepOneRoute(_notifiers, _navigator, _cameras));
}

}  // namespace ekyc
