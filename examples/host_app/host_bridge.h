#pragma once

#include "app/host/host_bridge.h"

#include <QString>

// The bank app's side of the four channels: its configuration, its analytics, the result
// and the decision to close.
class BankHostBridge : public ekyc::HostBridge {
 public:
  explicit BankHostBridge(QString configJson) : _configJson(std::move(configJson)) {}

  void invokeMethod(const QString& channel, const QString& method, const QVariant& argument,
                    ReplyCallback reply) override;

  // The final record the flow handed over ("success"), empty until then.
  const QString& result() const { return _result; }

 private:
  QString _configJson;
  QString _result;
};
