#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace ekyc {

// What the module trusts when it talks to the backend and loads its pages and pictures.
struct TransportSecurity {
  // PEM file of the certificate authorities trusted in place of the system's; empty: the system's.
  QString caBundlePath;
  // SHA-256 digests of the backend's public keys (SubjectPublicKeyInfo), base64, with or without
  // "sha256//" before each. When any is given, a server whose key is none of them is refused
  // even with a valid chain.
  QStringList pinnedPublicKeys;
  // Development only: lets http:// reach a host outside this machine.
  bool allowCleartext = false;
};

// Set by the module at start; every later request, page and picture follows it.
void setTransportSecurity(TransportSecurity security);
const TransportSecurity& transportSecurity();

// The pins as libcurl takes them ("sha256//A;sha256//B"); empty when none are set.
QByteArray curlPinnedKeys(const QStringList& pins);
// The base64 SHA-256 of a DER SubjectPublicKeyInfo, the form a pin compares with.
QString publicKeyPin(const QByteArray& subjectPublicKeyInfoDer);
// True when no pin is set or `pin` (base64, as publicKeyPin gives it) is one of them.
bool pinAccepts(const QStringList& pins, const QString& pin);

// "localhost", 127.0.0.0/8 or ::1.
bool isLoopbackHost(const QString& host);
// Why `address` may not be used under `security`: plain http:// to a host outside this machine
// without the development switch. None when it may.
std::optional<QString> cleartextRefusal(const QUrl& address, const TransportSecurity& security);

}  // namespace ekyc
