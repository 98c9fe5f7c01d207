#pragma once

#include "host_bridge.h"

#include <QFile>
#include <QString>

#include <memory>
#include <optional>

namespace ekyc {

// Stands in for the native host on the desktop and in tests: answers "config" with a
// configured text, answers "close" with a configured text, and writes every call to a
// log file (when given) and to standard output.
class DesktopHostBridge : public HostBridge {
 public:
  struct Options {
    // Answer of "set_config"; std::nullopt means the host has no handler for it.
    std::optional<QString> configAnswer;
    // Answer of "close"; std::nullopt means no handler.
    std::optional<QString> closeAnswer = QStringLiteral("true");
    QString logPath;  // empty: standard output only
    bool printToStdout = true;
  };

  explicit DesktopHostBridge(Options options);

  void invokeMethod(const QString& channel, const QString& method, const QVariant& argument,
                    ReplyCallback reply) override;

  // What the simulated host answers to "set_config" unless told otherwise; an empty logo
  // address leaves the logo out.
  static QString defaultConfigAnswer(const QString& logoUrl = {});

  // Reads the config answer from a JSON file; the file text is passed on as it is.
  static std::optional<QString> readConfigFile(const QString& path, QString* error);

 private:
  void record(const QString& line);

  Options _options;
  std::unique_ptr<QFile> _log;
};

}  // namespace ekyc
