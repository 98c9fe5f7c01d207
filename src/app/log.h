#pragma once

#include <QString>

#include <functional>

namespace ekyc {

// Developer log: one plain line per call, each beginning with its fixed prefix
// ("API_REQUEST: ", "LOG_EVENT", "SET-CONFIG", ...). Never pass a secret in.
void appLog(const QString& line);

// Replaces where lines go (tests capture them); an empty sink restores stderr.
using LogSink = std::function<void(const QString&)>;
void setLogSink(LogSink sink);

}  // namespace ekyc
