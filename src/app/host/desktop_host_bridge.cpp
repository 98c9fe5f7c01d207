#include "desktop_host_bridge.h"

#include "host_channels.h"

#include <QJsonDocument>
#include <QJsonObject>


#include <cstdio>

namespace ekyc {

DesktopHostBridge::DesktopHostBridge(Options options) : _options(std::move(options)) {
  if (!_options.logPath.isEmpty()) {
    _log = std::make_unique<QFile>(_options.logPath);
    if (!_log->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
      std::fprintf(stderr, "HOST: cannot open host log %s: %s\n", qPrintable(_options.logPath),
                   qPrintable(_log->errorString()));
      _log.reset();
    }
  }
}

void DesktopHostBridge::record(const QString& line) {
  if (_options.printToStdout) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
  }
  if (_log) {
    _log->write(line.toUtf8() + '\n');
    _log->flush();
  }
}

void DesktopHostBridge::invokeMethod(const QString& channel, const QString& method, const QVariant& argument,
                                     ReplyCallback reply) {
  record(QStringLiteral("HOST %1/%2 %3").arg(channel, method, describeHostArgument(argument)));
  const auto answerWith = [&](const std::optional<QString>& answer) {
    reply(answer ? HostReply::success(*answer) : HostReply::notImplemented());
  };
  if (channel == host_channel::kConfig && method == QLatin1String("set_config")) {
    answerWith(_options.configAnswer);
  } else if (channel == host_channel::kClose && method == QLatin1String("close")) {
    answerWith(_options.closeAnswer);
  } else if (channel == host_channel::kEvent || channel == host_channel::kSuccess) {
    reply(HostReply::success(QVariant()));
  } else {
    reply(HostReply::notImplemented());
  }
}

QString DesktopHostBridge::defaultConfigAnswer(const QString& logoUrl) {
  QJsonObject config{{QStringLiteral("partner_code"), QStringLiteral("DESKTOP")},
                     {QStringLiteral("color"), QStringLiteral("#1E9F5A")},
                     {QStringLiteral("device_type"), QStringLiteral("MOBILE")},
                     {QStringLiteral("referral_code"), QString()},
                     {QStringLiteral("campaign_id"), QString()},
                     {QStringLiteral("logo_ratio"), 3},
                     {QStringLiteral("env"), QStringLiteral("dev")}};
  if (!logoUrl.isEmpty()) config.insert(QStringLiteral("logo"), logoUrl);
  return QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
}

std::optional<QString> DesktopHostBridge::readConfigFile(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    return std::nullopt;
  }
  return QString::fromUtf8(file.readAll());
}

}  // namespace ekyc
