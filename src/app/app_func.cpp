#include "app_func.h"

#include <QCoreApplication>

namespace ekyc {

void TimeoutHandle::cancel() {
  if (_timer) {
    _timer->stop();
    _timer->deleteLater();
    _timer = nullptr;
  }
}

bool TimeoutHandle::isActive() const { return _timer && _timer->isActive(); }

TimeoutHandle AppFunc::setTimeout(std::function<void()> callback, int milliseconds) {
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, callback = std::move(callback)]() {
    timer->deleteLater();
    callback();
  });
  timer->start(milliseconds);
  return TimeoutHandle(timer);
}

}  // namespace ekyc
