#include "network_transport.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>

#include "api_error.h"

namespace ekyc {
namespace {

// One manager for the process, owned by the application so it goes before Qt does.
QNetworkAccessManager& networkManager() {
  static QPointer<QNetworkAccessManager> manager;
  if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
  return *manager;
}

QNetworkRequest toNetworkRequest(const HttpRequest& request) {
  QNetworkRequest networkRequest(QUrl(request.address));
  for (const auto& header : request.headers) networkRequest.setRawHeader(header.first.toUtf8(), header.second.toUtf8());
  return networkRequest;
}

QNetworkReply* start(const HttpRequest& request) {
  const QNetworkRequest networkRequest = toNetworkRequest(request);
  if (request.method == HttpRequest::Method::Get) return networkManager().get(networkRequest);
  return networkManager().post(networkRequest, request.body.value_or(QByteArray()));
}

// An HTTP status with a body counts as a reply, whatever the status; anything that stopped
// the exchange before the reply was whole (including a connection dropped mid-body) does not.
bool arrivedWhole(const QNetworkReply& reply) {
  if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return false;
  const QNetworkReply::NetworkError error = reply.error();
  const bool transportLevel = error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
  return !transportLevel && error != QNetworkReply::ProtocolFailure;
}

struct DeleteLater {
  void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

}  // namespace

QCoro::Task<ApiReply> sendRequest(HttpRequest request) {
  std::unique_ptr<QNetworkReply, DeleteLater> reply(start(request));
  co_await reply.get();
  if (!arrivedWhole(*reply)) {
    throw ApiError(ApiError::Kind::Transport, request.address + QString::fromLatin1(": ") + reply->errorString());
  }
  ApiReply result;
  result.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.body = reply->readAll();
  co_return result;
}

}  // namespace ekyc
