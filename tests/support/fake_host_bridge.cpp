#include "fake_host_bridge.h"

namespace ekyc::testing {

void FakeHostBridge::invokeMethod(const QString& channel, const QString& method, const QVariant& argument,
                                  ReplyCallback reply) {
  _calls.push_back({channel, method, argument});
  const QString key = channel + QLatin1Char('/') + method;
  if (auto held = _held.find(key); held != _held.end()) {
    held->push_back(std::move(reply));
    return;
  }
  reply(_answers.value(key, HostReply::notImplemented()));
}

void FakeHostBridge::release(const QString& channel, const QString& method, HostReply reply) {
  const auto callbacks = _held.take(channel + QLatin1Char('/') + method);
  for (const auto& callback : callbacks) callback(reply);
}

QList<FakeHostBridge::Call> FakeHostBridge::callsOn(const QString& channel) const {
  QList<Call> result;
  for (const auto& call : _calls) {
    if (call.channel == channel) result << call;
  }
  return result;
}

}  // namespace ekyc::testing
