#include "admin_control.h"

#include "apis/network_trust.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <nlohmann/json.hpp>

namespace ekyc::flow {
namespace {

bool postAdmin(const QString& backendUrl, const char* path, const QByteArray& body) {
  return !postJson(backendUrl + QString::fromLatin1(path), body).isEmpty();
}

}  // namespace

QByteArray postJson(const QString& url, const QByteArray& body) {
  QNetworkAccessManager network;
  followModuleTrust(network);  // the backend may serve HTTPS with the module's own CA
  QNetworkRequest request{QUrl(url)};
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  request.setTransferTimeout(10000);
  QNetworkReply* reply = network.post(request, body);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const QByteArray answer = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
  reply->deleteLater();
  return answer;
}

bool moveLead(const QString& backendUrl, const QString& pid, const QString& lastStep, const QString& type) {
  const nlohmann::ordered_json body{
      {"pid", pid.toStdString()}, {"lastStep", lastStep.toStdString()}, {"type", type.toStdString()}};
  return postAdmin(backendUrl, "__admin/lead", QByteArray::fromStdString(body.dump()));
}

bool setBackendScenario(const QString& backendUrl, const QByteArray& rule) {
  return postAdmin(backendUrl, "__admin/scenarios", rule);
}

bool clearBackendScenarios(const QString& backendUrl) { return postAdmin(backendUrl, "__admin/scenarios/clear", {}); }

}  // namespace ekyc::flow
