/*
 * Passes Qt's application state changes on to camera owners. AppLifecycle is one shared object
 * that drops repeated states, logs the rest and emits stateChanged; each CameraLifecycleHook turns
 * those signals into paired release and reopen calls.
 */
#include "app_lifecycle.h"

#include "../../log.h"

#include <QGuiApplication>

namespace ekyc {
namespace {

QString stateName(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive: return QStringLiteral("active");
    case Qt::ApplicationInactive: return QStringLiteral("inactive");
    case Qt::ApplicationHidden: return QStringLiteral("hidden");
    case Qt::ApplicationSuspended: return QStringLiteral("suspended");
  }
  return QStringLiteral("unknown");
}

}  // namespace

AppLifecycle& AppLifecycle::instance() {
  static AppLifecycle lifecycle;
  return lifecycle;
}

AppLifecycle::AppLifecycle() {
  // Without an application object nothing is connected, so the first instance() call has to come
  // after it is created.
  if (qGuiApp) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppLifecycle::setState);
  }
}

void AppLifecycle::setState(Qt::ApplicationState state) {
  if (state == _state) return;
  _state = state;
  appLog(QStringLiteral("APP-STATE: ") + stateName(state));
  emit stateChanged(state);
}

CameraLifecycleHook::CameraLifecycleHook(std::function<void()> release, std::function<void()> reopen,
                                         QObject* parent)
    : QObject(parent), _release(std::move(release)), _reopen(std::move(reopen)) {
  connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this, &CameraLifecycleHook::stateChanged);
}

void CameraLifecycleHook::stateChanged(Qt::ApplicationState state) {
  if (state != Qt::ApplicationActive) {
    // Going inactive, hidden and then suspended releases once, on the first of the three.
    if (_released) return;
    _released = true;
    if (_release) _release();
    return;
  }
  // Becoming active reopens only what an earlier state change released.
  if (!_released) return;
  _released = false;
  if (_reopen) _reopen();
}

}  // namespace ekyc
