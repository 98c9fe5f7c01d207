#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace ekyc::testing {

// A loopback server that keeps every request waiting until the test answers or drops it,
// so a screen can be seen while its call is under way.
class HoldingServer {
 public:
  HoldingServer() {
    _server.listen(QHostAddress::LocalHost);
    QObject::connect(&_server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = _server.nextPendingConnection()) {
        if (_dropNew) {
          socket->abort();
          socket->deleteLater();
          continue;
        }
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
          socket->readAll();
          if (!_held.contains(socket)) _held << socket;
        });
      }
    });
  }

  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(_server.serverPort()); }
  int heldCount() const { return static_cast<int>(_held.size()); }

  // Answers every waiting request with HTTP 200 and this JSON body.
  void answer(const QByteArray& body) {
    for (const auto& socket : std::exchange(_held, {})) {
      if (!socket) continue;
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
      socket->disconnectFromHost();
    }
  }
  // Closes every waiting request, and every later one, without a reply.
  void dropAll() {
    _dropNew = true;
    for (const auto& socket : std::exchange(_held, {})) {
      if (socket) socket->abort();
    }
  }

 private:
  QTcpServer _server;
  QList<QPointer<QTcpSocket>> _held;
  bool _dropNew = false;
};

}  // namespace ekyc::testing
