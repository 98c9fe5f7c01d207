#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <deque>
#include <vector>

namespace ekyc::testing {

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

// Header value by case-insensitive name; empty when absent.
QByteArray headerValue(const RawHeaders& headers, const QByteArray& name);

struct RecordedPart {
  RawHeaders headers;
  QByteArray content;
};

// One request exactly as it came over the wire.
struct RecordedRequest {
  QByteArray method;
  QByteArray target;   // raw request target: path and query as sent
  RawHeaders headers;  // in the order sent
  QByteArray body;

  QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
  bool hasHeader(const QByteArray& name) const;
  // The parts of a multipart/form-data body, split at the boundary its Content-Type names.
  std::vector<RecordedPart> multipartParts() const;
};

struct ScriptedReply {
  int status = 200;
  QByteArray body = R"({"status":"SUCCESS","code":"","message":"","path":"","requestId":""})";
  QByteArray contentType = "application/json";
  bool dropConnection = false;  // close the socket without answering
  QByteArray raw;               // when set: written as it is in place of the reply, then the socket closes
  bool hold = false;            // keep the connection open, unanswered, until releaseHeld()
};

// A loopback HTTP/1.1 server on the test's event loop: records every request and answers
// from a queue of scripted replies (the default reply when the queue is empty).
class RecordingServer : public QObject {
 public:
  RecordingServer();

  QString baseUrl() const;  // "http://127.0.0.1:<port>/"
  void enqueue(ScriptedReply reply) { _script.push_back(std::move(reply)); }
  void enqueueJson(int status, const QByteArray& body) { enqueue({status, body, "application/json", false}); }

  // Requests whose target starts with `prefix` (pictures the screens load) get this reply,
  // outside the script and the record.
  void serveAside(const QByteArray& prefix, ScriptedReply reply) { _aside.emplace_back(prefix, std::move(reply)); }

  // Answers every held request with its scripted reply (a late reply).
  void releaseHeld();

  const std::vector<RecordedRequest>& requests() const { return _requests; }
  const RecordedRequest& last() const { return _requests.back(); }

 private:
  void accept();
  void read(QTcpSocket* socket);
  void answer(QTcpSocket* socket);
  void write(QTcpSocket* socket, const ScriptedReply& reply);

  QTcpServer _server;
  QHash<QTcpSocket*, QByteArray> _buffers;
  std::deque<ScriptedReply> _script;
  std::vector<RecordedRequest> _requests;
  std::vector<std::pair<QPointer<QTcpSocket>, ScriptedReply>> _held;
  std::vector<std::pair<QByteArray, ScriptedReply>> _aside;
};

}  // namespace ekyc::testing
