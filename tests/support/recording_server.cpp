#include "recording_server.h"

#include <QTcpSocket>

#include <cctype>

namespace ekyc::testing {

QByteArray headerValue(const RawHeaders& headers, const QByteArray& name) {
  for (const auto& header : headers) {
    if (header.first.compare(name, Qt::CaseInsensitive) == 0) return header.second;
  }
  return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
  return std::any_of(headers.cbegin(), headers.cend(),
                     [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

namespace {

RawHeaders parseHeaderLines(const QList<QByteArray>& lines) {
  RawHeaders headers;
  for (const QByteArray& line : lines) {
    const int colon = line.indexOf(':');
    if (colon > 0) headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
  }
  return headers;
}

}  // namespace

std::vector<RecordedPart> RecordedRequest::multipartParts() const {
  std::vector<RecordedPart> parts;
  const QByteArray type = header("Content-Type");
  const int at = type.indexOf("boundary=");
  if (at < 0) return parts;
  const QByteArray delimiter = "--" + type.mid(at + 9);
  int position = body.indexOf(delimiter);
  while (position >= 0) {
    const int start = position + delimiter.size();
    if (body.mid(start, 2) == "--") break;  // closing delimiter
    const int next = body.indexOf("\r\n" + delimiter, start);
    if (next < 0) break;
    const QByteArray part = body.mid(start + 2, next - start - 2);  // after the CRLF that ends the delimiter line
    const int headerEnd = part.indexOf("\r\n\r\n");
    RecordedPart recorded;
    recorded.headers = parseHeaderLines(part.left(headerEnd).split('\n'));
    for (auto& header : recorded.headers) header.second = header.second.trimmed();
    recorded.content = part.mid(headerEnd + 4);
    parts.push_back(std::move(recorded));
    position = next + 2;
  }
  return parts;
}

RecordingServer::RecordingServer() {
  _server.listen(QHostAddress::LocalHost, 0);
  connect(&_server, &QTcpServer::newConnection, this, &RecordingServer::accept);
}

QString RecordingServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(_server.serverPort()); }

void RecordingServer::accept() {
  while (QTcpSocket* socket = _server.nextPendingConnection()) {
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      _buffers.remove(socket);
      socket->deleteLater();
    });
  }
}

void RecordingServer::read(QTcpSocket* socket) {
  QByteArray& buffer = _buffers[socket];
  buffer += socket->readAll();
  if (!buffer.isEmpty() && !std::isupper(static_cast<unsigned char>(buffer[0]))) {
    socket->abort();  // not HTTP (a TLS handshake, say)
    return;
  }
  const int headerEnd = buffer.indexOf("\r\n\r\n");
  if (headerEnd < 0) return;
  QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  for (auto& line : lines) line = line.trimmed();
  const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
  RecordedRequest request;
  request.method = requestLine.value(0);
  request.target = requestLine.value(1);
  request.headers = parseHeaderLines(lines);
  const qsizetype length = request.header("Content-Length").toLongLong();
  if (buffer.size() < headerEnd + 4 + length) return;
  request.body = buffer.mid(headerEnd + 4, length);
  buffer.clear();
  for (const auto& [prefix, reply] : _aside) {
    if (request.target.startsWith(prefix)) {
      write(socket, reply);
      return;
    }
  }
  _requests.push_back(std::move(request));
  answer(socket);
}

void RecordingServer::answer(QTcpSocket* socket) {
  ScriptedReply reply;
  if (!_script.empty()) {
    reply = std::move(_script.front());
    _script.pop_front();
  }
  if (reply.hold) {
    reply.hold = false;
    _held.emplace_back(socket, std::move(reply));
    return;
  }
  write(socket, reply);
}

void RecordingServer::releaseHeld() {
  for (auto& [socket, reply] : std::exchange(_held, {})) {
    if (socket && socket->state() == QAbstractSocket::ConnectedState) write(socket, reply);
  }
}

void RecordingServer::write(QTcpSocket* socket, const ScriptedReply& reply) {
  if (reply.dropConnection) {
    socket->abort();
    return;
  }
  if (!reply.raw.isEmpty()) {
    socket->write(reply.raw);
    socket->disconnectFromHost();
    return;
  }
  QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
  bytes += "Content-Type: " + reply.contentType + "\r\n";
  bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
  bytes += "Connection: close\r\n\r\n";
  bytes += reply.body;
  socket->write(bytes);
  socket->disconnectFromHost();
}

}  // namespace ekyc::testing
