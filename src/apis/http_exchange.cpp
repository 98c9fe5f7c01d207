#include "http_exchange.h"

#include <QTcpSocket>
#include <QTimer>
#ifndef QT_NO_SSL
#include <QSslSocket>
#endif

namespace ekyc {

HttpExchange::HttpExchange(const QUrl& url, QByteArray head, QByteArray body, int timeoutMs)
    : _outgoing(head + body) {
  _deadline = new QTimer(this);
  _deadline->setSingleShot(true);
  connect(_deadline, &QTimer::timeout, this,
          [this, timeoutMs] { finish(QStringLiteral("no reply within %1 ms").arg(timeoutMs)); });
  _deadline->start(timeoutMs);
  const bool secure = url.scheme() == QLatin1String("https");
#ifndef QT_NO_SSL
  _socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
#else
  _socket = new QTcpSocket(this);
  if (secure) {
    finish(QStringLiteral("this build has no TLS support"));
    return;
  }
#endif
  connect(_socket, &QTcpSocket::readyRead, this, &HttpExchange::readAvailable);
  connect(_socket, &QTcpSocket::disconnected, this, &HttpExchange::peerClosed);
  connect(_socket, &QTcpSocket::errorOccurred, this, &HttpExchange::socketFailed);
  const quint16 port = static_cast<quint16>(url.port(secure ? 443 : 80));
#ifndef QT_NO_SSL
  if (auto* tls = qobject_cast<QSslSocket*>(_socket)) {
    connect(tls, &QSslSocket::encrypted, this, &HttpExchange::send);
    tls->connectToHostEncrypted(url.host(), port);  // verifies the peer and its host name
    return;
  }
#endif
  connect(_socket, &QTcpSocket::connected, this, &HttpExchange::send);
  _socket->connectToHost(url.host(), port);
}

void HttpExchange::send() { _socket->write(_outgoing); }

void HttpExchange::readAvailable() { settle(_parser.feed(_socket->readAll())); }

void HttpExchange::peerClosed() {
  if (_done) return;
  readAvailable();
  if (!_done) settle(_parser.close());
}

void HttpExchange::socketFailed() {
  if (_done) return;
  if (_socket->error() == QAbstractSocket::RemoteHostClosedError) {
    peerClosed();
    return;
  }
  finish(_socket->errorString());
}

void HttpExchange::settle(HttpResponseParser::State state) {
  if (_done || state == HttpResponseParser::State::Incomplete) return;
  if (state == HttpResponseParser::State::Malformed) {
    finish(QStringLiteral("no whole HTTP reply arrived"));
    return;
  }
  _reply = ApiReply{_parser.statusCode(), _parser.body()};
  finish({});
}

void HttpExchange::finish(QString error) {
  if (_done) return;
  _done = true;
  _deadline->stop();
  _error = std::move(error);
  _socket->disconnect(this);
  _socket->abort();
  // Queued, so the waiting coroutine never resumes (and frees this) inside a socket signal.
  QTimer::singleShot(0, this, &HttpExchange::finished);
}

}  // namespace ekyc
