#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>
#include <QUrl>

#include <functional>

namespace ekyc::testing {

// Tests reach nothing outside this machine: an address is local when it names no host
// (qrc:, file:, data:) or a loopback one.
bool isLocalAddress(const QUrl& address);

// Called with a description of every refused address; tests make it a failure.
using RefusalReporter = std::function<void(const QString& refusal)>;

// From now on the request layer refuses every address that is not local, as a transport
// error, and reports it.
void installLoopbackGuard(RefusalReporter reporter);

// The guard of the test binaries: every refusal fails the running test.
void installTestLoopbackGuard();

// A reply that fails at once, reported like every refusal, for an address that is not
// local; null for a local one (the caller then sends the request).
QNetworkReply* refuseUnlessLocal(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                                 QObject* parent);

// Network access for the screens that answers a non-local address with an error at once
// (nothing is looked up or sent), and reports it.
class LoopbackOnlyNetworkFactory : public QQmlNetworkAccessManagerFactory {
 public:
  QNetworkAccessManager* create(QObject* parent) override;
};

}  // namespace ekyc::testing
