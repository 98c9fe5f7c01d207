#include "ui_driver.h"

#include "apis/transport_security.h"

#include "apis/api_helper.h"
#include "apis/network_transport.h"
#include "app/app_config.h"
#include "app/app_data.h"
#include "app/host/host_channels.h"
#include "app/platform/operating_system.h"
#include "components/ekyc_kit.h"
#include "components/toast_helper.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTest>

namespace ekyc::testing {

void resetProcessState() {
  AppConfig::instance().resetForTest();
  AppConfig::instance().setDefaultLogoUrl(EKycKit::instance().bundledLogoUrl());
  AppConfig::instance().setBuildContext(nullptr);
  AppData::instance().resetForTest();
  ToastHelper::resetForTest();
  HostChannels::setBridge(nullptr);
  UrlOpener::setShared(nullptr);
  ApiHelper::setBaseUrlOverride(std::nullopt);
  setRequestTimeout(std::nullopt);
  setTransportSecurity({});
  setOperatingSystemOverride(std::nullopt);
}

UiDriver::UiDriver() : UiDriver(Options{}) {}

UiDriver::UiDriver(Options options) : _options(std::move(options)), _cameras(_options.cameras) {
  resetProcessState();
  if (_options.configAnswer) {
    _host.answer(QStringLiteral("config"), QStringLiteral("set_config"), HostReply::success(*_options.configAnswer));
  }
  ModuleOptions moduleOptions;
  moduleOptions.host = _options.host ? _options.host : &_host;
  moduleOptions.cameraFacility = &_cameras;
  moduleOptions.urlOpener = &_urlOpener;
  moduleOptions.screenSize = _options.screenSize;
  moduleOptions.topInset = _options.topInset;
  moduleOptions.bottomInset = _options.bottomInset;
  moduleOptions.networkAccessManagerFactory = _options.network ? _options.network : &_network;
  moduleOptions.caBundlePath = _options.caBundlePath;
  moduleOptions.pinnedPublicKeys = _options.pinnedPublicKeys;
  _module = std::make_unique<EKycModule>(moduleOptions);
  attach(_module.get());
}

UiDriver::~UiDriver() {
  // Let queued replies and deferred deletions run while everything they touch still lives.
  pump(10);
  attach(nullptr);
  _module.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  resetProcessState();
}

bool UiDriver::start() {
  if (!_module->start()) return false;
  if (!QTest::qWaitForWindowExposed(window())) return false;
  return waitFor([this] { return navigator().depth() >= 1 && find(navigator().nameAt(0)) != nullptr; });
}

}  // namespace ekyc::testing
