#pragma once

#include "transport_security.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ekyc {

// Judges a server's certificate chain (leaf first, DER) for `host` as the module's own
// transport does: a chain to the CA bundle that `security` names (else the system's trust
// store), the host name or address, the validity dates, and the pinned keys. None when the
// server is trusted; otherwise the cause, for a "TLS: " log line. For views that make their
// own connections (the web view, the pictures) and must trust exactly what the module trusts.
std::optional<QString> verifyServerChain(const QList<QByteArray>& chainDer, const QString& host,
                                         const TransportSecurity& security);

}  // namespace ekyc
