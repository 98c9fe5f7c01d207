#pragma once

#include "../host/host_bridge.h"
#include "ekyc.h"

namespace ekyc::c_api {

// The four channels over a C host's one handler: the argument as JSON text, the answer
// through the call handle (ekyc_host_call_*), from any thread, exactly once.
class CHostBridge : public HostBridge {
 public:
  CHostBridge(ekyc_host_handler handler, void* userData) : _handler(handler), _userData(userData) {}
  void invokeMethod(const QString& channel, const QString& method, const QVariant& argument,
                    ReplyCallback reply) override;

  // The argument as the handler sees it: null, a JSON string, or a JSON object.
  static QByteArray argumentJson(const QVariant& argument);

 private:
  ekyc_host_handler _handler;
  void* _userData;
};

}  // namespace ekyc::c_api
