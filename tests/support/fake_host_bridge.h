#pragma once

#include "app/host/host_bridge.h"

#include <QList>
#include <QMap>

#include <optional>

namespace ekyc::testing {

// A host whose answers a test sets per channel and method, and that records every call.
class FakeHostBridge : public HostBridge {
 public:
  struct Call {
    QString channel;
    QString method;
    QVariant argument;
  };

  void answer(const QString& channel, const QString& method, HostReply reply) {
    _answers.insert(channel + QLatin1Char('/') + method, std::move(reply));
  }
  // Calls to this channel/method are held until release() (or never answered).
  void hold(const QString& channel, const QString& method) { _held.insert(channel + QLatin1Char('/') + method, {}); }
  void release(const QString& channel, const QString& method, HostReply reply);

  void invokeMethod(const QString& channel, const QString& method, const QVariant& argument,
                    ReplyCallback reply) override;

  const QList<Call>& calls() const { return _calls; }
  QList<Call> callsOn(const QString& channel) const;

 private:
  QMap<QString, HostReply> _answers;
  QMap<QString, QList<ReplyCallback>> _held;
  QList<Call> _calls;
};

}  // namespace ekyc::testing
