/*
 * Carries method calls from coroutines to the installed host bridge and brings the answers back. A
 * call wraps its channel, method and argument in an awaiter, which suspends, hands the bridge a
 * one-shot reply callback and resumes through the application's event loop. Events and the success
 * message skip that path and drop their replies. Both paths read the same bridge slot, so a call
 * made before setBridge reaches no host.
 */
#include "host_channels.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QVariantMap>

#include "../log.h"

#include <atomic>
#include <coroutine>
#include <memory>

namespace ekyc {
namespace {

HostBridge*& bridgeSlot() {
  static HostBridge* bridge = nullptr;
  return bridge;
}

// Suspends until the bridge answers; the answer is always delivered through the
// screen thread's event loop, whether the host replied at once or from another thread.
class HostCallAwaiter {
 public:
  HostCallAwaiter(QString channel, QString method, QVariant argument)
      : _channel(std::move(channel)), _method(std::move(method)), _argument(std::move(argument)) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> handle) {
    auto* bridge = bridgeSlot();
    // An adapter that answers twice must not resume the waiting call twice.
    auto answered = std::make_shared<std::atomic_bool>(false);
    // Channel and method are copied because a second answer can come after the awaiter is gone.
    auto deliver = [this, handle, answered, channel = _channel, method = _method](HostReply reply) {
      if (answered->exchange(true)) {
        appLog(QStringLiteral("HOST: a second answer to %1/%2 is ignored").arg(channel, method));
        return;
      }
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [this, handle, reply = std::move(reply)]() mutable {
            // The reply is stored first because await_resume reads it during resume. Resuming can
            // end the coroutine and destroy this awaiter, so nothing may touch its members
            // afterwards.
            _reply = std::move(reply);
            handle.resume();
          },
          Qt::QueuedConnection);
    };
    if (!bridge) {
      // Even this answer goes through the queue, so callers see the same order of events with or
      // without a bridge.
      deliver(HostReply::notImplemented());
      return;
    }
    bridge->invokeMethod(_channel, _method, _argument, std::move(deliver));
  }

  HostReply await_resume() { return std::move(_reply); }

 private:
  QString _channel;
  QString _method;
  QVariant _argument;
  HostReply _reply;
};

void fireAndForget(const QString& channel, const QString& method, const QVariant& argument) {
  if (auto* bridge = bridgeSlot()) bridge->invokeMethod(channel, method, argument, [](HostReply) {});
}

}  // namespace

QString describeHostArgument(const QVariant& argument) {
  if (!argument.isValid() || argument.isNull()) return QStringLiteral("null");
  if (argument.typeId() == QMetaType::QVariantMap) {
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(argument.toMap())).toJson(QJsonDocument::Compact));
  }
  return argument.toString();
}

void HostChannels::setBridge(HostBridge* bridge) { bridgeSlot() = bridge; }

// The parameters are taken by value so that they live in the coroutine frame, not in the caller's
// temporaries.
QCoro::Task<HostReply> HostChannels::call(QString channel, QString method, QVariant argument) {
  co_return co_await HostCallAwaiter(std::move(channel), std::move(method), std::move(argument));
}

QCoro::Task<HostReply> HostChannels::requestConfig() {
  return call(host_channel::kConfig, QStringLiteral("set_config"), QVariant());
}

void HostChannels::sendEvent(const QString& name, const QString& text) {
  fireAndForget(host_channel::kEvent, name, text);
}

void HostChannels::sendSuccess(const QString& dataJson) {
  fireAndForget(host_channel::kSuccess, QStringLiteral("success"), QVariantMap{{QStringLiteral("data"), dataJson}});
}

QCoro::Task<bool> HostChannels::requestClose() {
  // QStringLiteral cannot stand inside a coroutine body with this compiler.
  static const QVariantMap closing{{QStringLiteral("data"), QStringLiteral("EKyc Closing")}};
  const HostReply reply = co_await call(host_channel::kClose, QString::fromLatin1("close"), closing);
  // Only a string counts: a host answering boolean true, an error or not implemented yields false.
  co_return reply.isValue() && reply.value.typeId() == QMetaType::QString &&
      reply.value.toString() == QLatin1String("true", 4);
}

}  // namespace ekyc
