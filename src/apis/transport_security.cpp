#include "transport_security.h"

#include <QCryptographicHash>
#include <QHostAddress>

namespace ekyc {
namespace {

const QString kCurlPinPrefix = QStringLiteral("sha256//");

TransportSecurity& securitySlot() {
  static TransportSecurity security;
  return security;
}

QString barePin(QString pin) {
  pin = pin.trimmed();
  if (pin.startsWith(kCurlPinPrefix)) pin.remove(0, kCurlPinPrefix.size());
  return pin;
}

}  // namespace

void setTransportSecurity(TransportSecurity security) { securitySlot() = std::move(security); }

const TransportSecurity& transportSecurity() { return securitySlot(); }

QByteArray curlPinnedKeys(const QStringList& pins) {
  QStringList joined;
  for (const QString& pin : pins) joined << kCurlPinPrefix + barePin(pin);
  return joined.join(QLatin1Char(';')).toLatin1();
}

QString publicKeyPin(const QByteArray& subjectPublicKeyInfoDer) {
  return QString::fromLatin1(QCryptographicHash::hash(subjectPublicKeyInfoDer, QCryptographicHash::Sha256).toBase64());
}

bool pinAccepts(const QStringList& pins, const QString& pin) {
  if (pins.isEmpty()) return true;
  for (const QString& wanted : pins) {
    if (barePin(wanted) == pin) return true;
  }
  return false;
}

bool isLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress ip(host);
  return !ip.isNull() && ip.isLoopback();
}

std::optional<QString> cleartextRefusal(const QUrl& address, const TransportSecurity& security) {
  if (address.scheme() != QLatin1String("http") || security.allowCleartext || isLoopbackHost(address.host())) {
    return std::nullopt;
  }
  return QStringLiteral("cleartext http:// refused for %1: use https, or the development switch for cleartext")
      .arg(address.host());
}

}  // namespace ekyc
