#pragma once

#include "api_reply.h"
#include "http_response_parser.h"

#include <QObject>
#include <QUrl>

#include <optional>

class QTcpSocket;
class QTimer;

namespace ekyc {

// One HTTP/1.1 request on its own connection (TLS for https), written exactly as given:
// the request target unnormalised (a "//" stays), the headers in their order. Qt's
// network manager rewrites paths, which the backend's addresses do not survive.
class HttpExchange : public QObject {
  Q_OBJECT

 public:
  // Connects to the url's host and port at once, then writes `head` and `body` as they are.
  // Fails when no whole reply has arrived within `timeoutMs`.
  HttpExchange(const QUrl& url, QByteArray head, QByteArray body, int timeoutMs);

  bool isDone() const { return _done; }
  // The reply when the exchange succeeded; otherwise error() says why not.
  const std::optional<ApiReply>& reply() const { return _reply; }
  const QString& error() const { return _error; }

 signals:
  // Emitted once, from the event loop, never from inside start.
  void finished();

 private:
  void send();
  void readAvailable();
  void peerClosed();
  void socketFailed();
  void settle(HttpResponseParser::State state);
  void finish(QString error);

  QTcpSocket* _socket = nullptr;
  QTimer* _deadline = nullptr;
  QByteArray _outgoing;
  HttpResponseParser _parser;
  std::optional<ApiReply> _reply;
  QString _error;
  bool _done = false;
};

}  // namespace ekyc
