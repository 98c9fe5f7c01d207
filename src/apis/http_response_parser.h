#pragma once

#include <QByteArray>

namespace ekyc {

// Reads one HTTP/1.x response as its bytes arrive: the status line, the headers, and a
// body delimited by Content-Length, chunked transfer coding, or the end of the connection.
class HttpResponseParser {
 public:
  enum class State { Incomplete, Complete, Malformed };

  State feed(const QByteArray& bytes);
  // The peer closed the connection: a body that runs to the close is complete now,
  // anything else still unfinished is truncated.
  State close();

  State state() const { return _state; }
  int statusCode() const { return _statusCode; }
  const QByteArray& body() const { return _body; }

 private:
  enum class Framing { Length, Chunked, UntilClose };

  State parse();
  bool parseHead();
  bool parseChunks();

  State _state = State::Incomplete;
  QByteArray _buffer;
  bool _headDone = false;
  int _statusCode = 0;
  Framing _framing = Framing::UntilClose;
  qint64 _contentLength = 0;
  QByteArray _body;
};

}  // namespace ekyc
