#include "loopback_guard.h"

#include "apis/network_transport.h"
#include "apis/transport_security.h"
#include "app/log.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace ekyc::testing {
namespace {

QMutex& reporterMutex() {
  static QMutex mutex;
  return mutex;
}

RefusalReporter& reporterSlot() {
  static RefusalReporter reporter;
  return reporter;
}

// The screens load images on their own threads: the report may come from any of them.
void report(const QString& refusal) {
  appLog(QStringLiteral("TEST-NETWORK: ") + refusal);
  QMutexLocker lock(&reporterMutex());
  if (reporterSlot()) reporterSlot()(refusal);
}

QString refusalFor(const QUrl& address) {
  return QStringLiteral("refused %1: tests reach no host outside this machine").arg(address.toString());
}

// Fails at once, from the event loop, without touching the network.
class RefusedReply : public QNetworkReply {
 public:
  RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent)
      : QNetworkReply(parent) {
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    QNetworkReply::open(QIODevice::ReadOnly);
    setError(QNetworkReply::ConnectionRefusedError, refusalFor(request.url()));
    setFinished(true);
    QMetaObject::invokeMethod(
        this,
        [this] {
          emit errorOccurred(error());
          emit finished();
        },
        Qt::QueuedConnection);
  }
  void abort() override {}
  qint64 bytesAvailable() const override { return 0; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
};

class LoopbackOnlyNetworkAccessManager : public QNetworkAccessManager {
 public:
  using QNetworkAccessManager::QNetworkAccessManager;

 protected:
  QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data) override {
    if (QNetworkReply* refused = refuseUnlessLocal(operation, request, this)) return refused;
    return QNetworkAccessManager::createRequest(operation, request, data);
  }
};

}  // namespace

bool isLocalAddress(const QUrl& address) {
  const QString host = address.host();
  if (host.isEmpty()) return address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https");
  return isLoopbackHost(host);
}

QNetworkReply* refuseUnlessLocal(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                                 QObject* parent) {
  if (isLocalAddress(request.url())) return nullptr;
  report(refusalFor(request.url()));
  return new RefusedReply(operation, request, parent);
}

void installLoopbackGuard(RefusalReporter reporter) {
  {
    QMutexLocker lock(&reporterMutex());
    reporterSlot() = std::move(reporter);
  }
  setAddressGuard([](const QUrl& address) -> std::optional<QString> {
    if (isLocalAddress(address)) return std::nullopt;
    const QString refusal = refusalFor(address);
    report(refusal);
    return refusal;
  });
}

void installTestLoopbackGuard() {
  installLoopbackGuard([](const QString& refusal) { ADD_FAILURE() << refusal.toStdString(); });
}

QNetworkAccessManager* LoopbackOnlyNetworkFactory::create(QObject* parent) {
  return new LoopbackOnlyNetworkAccessManager(parent);
}

}  // namespace ekyc::testing
