#include "host_bridge.h"

#include <QVariantMap>

#include <cstdio>

void BankHostBridge::invokeMethod(const QString& channel, const QString& method, const QVariant& argument,
                                  ReplyCallback reply) {
  if (channel == QLatin1String("config") && method == QLatin1String("set_config")) {
    reply(ekyc::HostReply::success(_configJson));
  } else if (channel == QLatin1String("event")) {
    std::printf("HOST EVENT %s %s\n", qPrintable(method), qPrintable(argument.toString()));
    reply(ekyc::HostReply::success({}));
  } else if (channel == QLatin1String("success")) {
    _result = argument.toMap().value(QStringLiteral("data")).toString();
    reply(ekyc::HostReply::success({}));
  } else if (channel == QLatin1String("close")) {
    reply(ekyc::HostReply::success(QStringLiteral("true")));  // the bank app lets the applicant leave
  } else {
    reply(ekyc::HostReply::notImplemented());
  }
  std::fflush(stdout);
}
