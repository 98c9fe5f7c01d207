#pragma once

#include "host_bridge.h"

#include <QCoroTask>

namespace ekyc {

namespace host_channel {
inline const QString kConfig = QStringLiteral("config");
inline const QString kEvent = QStringLiteral("event");
inline const QString kSuccess = QStringLiteral("success");
inline const QString kClose = QStringLiteral("close");
}  // namespace host_channel

// Typed calls over the module's host bridge. Replies resume on the screen thread.
class HostChannels {
 public:
  // Installed once at start; without one every call answers "not implemented".
  static void setBridge(HostBridge* bridge);

  // Any method on any channel, awaited.
  static QCoro::Task<HostReply> call(QString channel, QString method, QVariant argument);

  // "config"/"set_config" without argument; the answer should be a JSON object text.
  static QCoro::Task<HostReply> requestConfig();
  // "event"/<name> with the event text; not awaited, failures ignored.
  static void sendEvent(const QString& name, const QString& text);
  // "success"/"success" with {"data": <final reply JSON text>}; not awaited.
  static void sendSuccess(const QString& dataJson);
  // "close"/"close" with {"data": "EKyc Closing"}; true only when the host answers the text "true".
  static QCoro::Task<bool> requestClose();
};

// One line for logs: null, the text, or a map as compact JSON.
QString describeHostArgument(const QVariant& argument);

}  // namespace ekyc
