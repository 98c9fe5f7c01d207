#include "http_response_parser.h"

#include <QList>

namespace ekyc {

HttpResponseParser::State HttpResponseParser::feed(const QByteArray& bytes) {
  if (_state != State::Incomplete) return _state;
  _buffer += bytes;
  return _state = parse();
}

HttpResponseParser::State HttpResponseParser::close() {
  if (_state != State::Incomplete) return _state;
  if (_headDone && _framing == Framing::UntilClose) {
    _body = std::move(_buffer);
    return _state = State::Complete;
  }
  return _state = State::Malformed;
}

HttpResponseParser::State HttpResponseParser::parse() {
  while (!_headDone) {
    const int headEnd = _buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return State::Incomplete;
    if (!parseHead()) return State::Malformed;
  }
  switch (_framing) {
    case Framing::Length:
      if (_buffer.size() < _contentLength) return State::Incomplete;
      _body = _buffer.left(_contentLength);
      return State::Complete;
    case Framing::Chunked:
      return parseChunks() ? State::Complete : _state;
    case Framing::UntilClose:
      return State::Incomplete;
  }
  return State::Malformed;
}

// Consumes one header block; an interim 1xx response is skipped.
bool HttpResponseParser::parseHead() {
  const int headEnd = _buffer.indexOf("\r\n\r\n");
  const QList<QByteArray> lines = _buffer.left(headEnd).split('\n');
  _buffer.remove(0, headEnd + 4);

  const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
  bool ok = false;
  _statusCode = statusLine.value(1).toInt(&ok);
  if (!statusLine.first().startsWith("HTTP/1.") || !ok || _statusCode < 100 || _statusCode > 999) return false;
  if (_statusCode < 200) return true;

  _framing = Framing::UntilClose;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const int colon = lines[i].indexOf(':');
    if (colon <= 0) return false;
    const QByteArray name = lines[i].left(colon).trimmed().toLower();
    const QByteArray value = lines[i].mid(colon + 1).trimmed();
    if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
      _framing = Framing::Chunked;
    } else if (name == "content-length" && _framing != Framing::Chunked) {
      _contentLength = value.toLongLong(&ok);
      if (!ok || _contentLength < 0) return false;
      _framing = Framing::Length;
    }
  }
  if (_statusCode == 204 || _statusCode == 304) {
    _framing = Framing::Length;
    _contentLength = 0;
  }
  _headDone = true;
  return true;
}

// True once the last chunk has arrived; a malformed size line sets the state.
bool HttpResponseParser::parseChunks() {
  while (true) {
    const int lineEnd = _buffer.indexOf("\r\n");
    if (lineEnd < 0) return false;
    bool ok = false;
    const qint64 size = _buffer.left(lineEnd).split(';').first().trimmed().toLongLong(&ok, 16);
    if (!ok || size < 0) {
      _state = State::Malformed;
      return false;
    }
    if (size == 0) return true;  // trailers, if any, are not needed
    if (_buffer.size() < lineEnd + 2 + size + 2) return false;
    _body += _buffer.mid(lineEnd + 2, size);
    _buffer.remove(0, lineEnd + 2 + size + 2);
  }
}

}  // namespace ekyc
