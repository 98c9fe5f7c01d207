#include "network_trust.h"

#include "../app/log.h"
#include "api_helper.h"
#include "peer_verification.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

namespace ekyc {
namespace {

// The CA bundle and the pins are the backend's: other hosts (the bank's web site with the logo)
// keep Qt's own verdict.
bool isBackend(const QUrl& address) {
  return address.host().compare(QUrl(ApiHelper::getUrl()).host(), Qt::CaseInsensitive) == 0;
}

std::optional<QString> refusalFor(QNetworkReply* reply) {
  QList<QByteArray> chain;
  for (const QSslCertificate& certificate : reply->sslConfiguration().peerCertificateChain()) {
    chain << certificate.toDer();
  }
  const auto refusal = verifyServerChain(chain, reply->url().host(), transportSecurity());
  if (refusal) appLog(QStringLiteral("TLS: %1 (%2)").arg(*refusal, reply->url().host()));
  return refusal;
}

}  // namespace

void followModuleTrust(QNetworkAccessManager& manager) {
  QObject::connect(&manager, &QNetworkAccessManager::sslErrors, &manager,
                   [](QNetworkReply* reply, const QList<QSslError>&) {
                     if (isBackend(reply->url()) && !refusalFor(reply)) reply->ignoreSslErrors();
                   });
  QObject::connect(&manager, &QNetworkAccessManager::encrypted, &manager, [](QNetworkReply* reply) {
    if (isBackend(reply->url()) && refusalFor(reply)) reply->abort();
  });
}

QNetworkAccessManager* ModuleNetworkFactory::create(QObject* parent) {
  QNetworkAccessManager* manager = _hostFactory ? _hostFactory->create(parent) : new QNetworkAccessManager(parent);
  followModuleTrust(*manager);
  return manager;
}

}  // namespace ekyc
