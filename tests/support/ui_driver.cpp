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
#include <QDeadlineTimer>
#include <QDir>
#include <QKeyEvent>
#include <QFileInfo>
#include <QQuickWindow>
#include <QTest>

namespace ekyc::testing {
namespace {

void collect(QQuickItem* item, const QString& objectName, QList<QQuickItem*>& found) {
  if (!item) return;
  if (item->objectName() == objectName && item->isVisible()) found << item;
  for (QQuickItem* child : item->childItems()) collect(child, objectName, found);
}

}  // namespace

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
  moduleOptions.bottomInset = _options.bottomInset;
  moduleOptions.networkAccessManagerFactory = _options.network ? _options.network : &_network;
  moduleOptions.caBundlePath = _options.caBundlePath;
  moduleOptions.pinnedPublicKeys = _options.pinnedPublicKeys;
  _module = std::make_unique<EKycModule>(moduleOptions);
}

UiDriver::~UiDriver() {
  // Let queued replies and deferred deletions run while everything they touch still lives.
  pump(10);
  _module.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  resetProcessState();
}

bool UiDriver::start() {
  if (!_module->start()) return false;
  if (!QTest::qWaitForWindowExposed(window())) return false;
  return waitFor([this] { return navigator().depth() >= 1 && find(navigator().nameAt(0)) != nullptr; });
}

QQuickItem* UiDriver::find(const QString& objectName) const {
  if (!window()) return nullptr;
  QList<QQuickItem*> found;
  collect(window()->contentItem(), objectName, found);
  return found.isEmpty() ? nullptr : found.constLast();
}

bool UiDriver::tapAt(QPointF scenePoint) {
  QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, scenePoint.toPoint());
  pump(0);
  return true;
}

bool UiDriver::tapOutside() { return tapAt(QPointF(8, window()->height() - 8)); }

bool UiDriver::tapItem(QQuickItem* item) {
  if (!item) return false;
  return tapAt(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
}

bool UiDriver::tap(const QString& objectName) { return tapItem(find(objectName)); }

bool UiDriver::type(const QString& objectName, const QString& text) {
  if (!tap(objectName)) return false;
  // The tap may have made the screen anew (a field left, its check notified): look again.
  QQuickItem* item = find(objectName);
  if (!item) return false;
  item->forceActiveFocus();
  for (const QChar character : text) {
    // Latin letters and digits keep their key code; anything else arrives as text only.
    const int key = character.toUpper().unicode() < 0x80 ? character.toUpper().unicode() : int(Qt::Key_unknown);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
    QCoreApplication::sendEvent(window(), &press);
    QCoreApplication::sendEvent(window(), &release);
  }
  pump(0);
  return true;
}

void UiDriver::pressKey(Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(window(), &press);
  QCoreApplication::sendEvent(window(), &release);
  pump(0);
}

QVariant UiDriver::property(const QString& objectName, const char* name) const {
  QQuickItem* item = find(objectName);
  return item ? item->property(name) : QVariant();
}

bool UiDriver::waitFor(const std::function<bool()>& condition, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(5);
  }
  return true;
}

bool UiDriver::waitForItem(const QString& objectName, int timeoutMs) {
  return waitFor([&] { return find(objectName) != nullptr; }, timeoutMs);
}

void UiDriver::pump(int milliseconds) {
  QCoreApplication::processEvents();
  if (milliseconds > 0) QTest::qWait(milliseconds);
  QCoreApplication::processEvents();
}

bool UiDriver::screenshot(const QString& path) {
  const QImage image = window()->grabWindow();
  QDir().mkpath(QFileInfo(path).absolutePath());
  return !image.isNull() && image.save(path);
}

}  // namespace ekyc::testing
