#include "network_trust.h"

#include "../app/log.h"
#include "peer_verification.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

namespace ekyc {
namespace {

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
                     if (!refusalFor(reply)) reply->ignoreSslErrors();
                   });
  QObject::connect(&manager, &QNetworkAccessManager::encrypted, &manager, [](QNetworkReply* reply) {
    if (refusalFor(reply)) reply->abort();
  });
}

QNetworkAccessManager* ModuleNetworkFactory::create(QObject* parent) {
  QNetworkAccessManager* manager = _hostFactory ? _hostFactory->create(parent) : new QNetworkAccessManager(parent);
  followModuleTrust(*manager);
  return manager;
}

}  // namespace ekyc
