#pragma once

#include "api_reply.h"
#include "curl_multi_driver.h"
#include "transport_security.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>

namespace ekyc {

struct TransferLimits {
  std::chrono::milliseconds stall{30000};     // no byte moving either way
  std::chrono::milliseconds connect{15000};   // TCP and TLS set-up
  std::chrono::milliseconds total{600000};    // the whole request, moving or not
  long long maxReplyBytes = 16 * 1024 * 1024;
};

// One HTTP/1.1 exchange on its own connection through libcurl: the request line, the headers
// and the body go out exactly as given (the target unnormalised, a "//" kept; no header of
// libcurl's own beyond Host), and the reply is read within the limits.
class CurlTransfer : public QObject, private CurlTransferOwner {
  Q_OBJECT

 public:
  // `headers` are whole lines without their line end, in the order they go out.
  CurlTransfer(const QUrl& url, bool post, QList<QByteArray> headers, QByteArray body, const TransferLimits& limits,
               const TransportSecurity& security);
  ~CurlTransfer() override;

  // Only connects (and completes TLS); nothing is sent. Before start.
  void setConnectOnly();
  // Emits finished() from the event loop, never from inside start.
  void start();

  bool isDone() const { return _done; }
  // The reply when the exchange succeeded; otherwise error() says why not.
  const std::optional<ApiReply>& reply() const { return _reply; }
  const QString& error() const { return _error; }
  // The failure was the TLS handshake or the server's certificate.
  bool failedOnTls() const { return _tlsFailure; }

 signals:
  void finished();

 private:
  void transferDone(CURLcode result) override;
  static size_t onBody(char* data, size_t size, size_t count, void* transfer);
  static size_t onHeaderLine(char* data, size_t size, size_t count, void* transfer);
  static int onSocketMade(void* transfer, curl_socket_t socket, curlsocktype purpose);
  void checkMovement();
  void finish(QString error);

  CURL* _easy = nullptr;
  curl_slist* _headerList = nullptr;
  QByteArray _address;
  QList<QByteArray> _headers;
  QByteArray _body;
  QByteArray _pins;
  QByteArray _caBundle;
  TransferLimits _limits;
  QByteArray _received;
  bool _overCap = false;
  bool _headEnded = false;
  bool _connectOnly = false;
  curl_socket_t _socket = CURL_SOCKET_BAD;
  QTimer _stallCheck;
  QElapsedTimer _sinceMove;
  long long _lastCount = -1;
  long long _lastUnsent = -1;
  bool _attached = false;
  bool _done = false;
  bool _tlsFailure = false;
  std::optional<ApiReply> _reply;
  QString _error;
  char _errorText[CURL_ERROR_SIZE] = {};
};

}  // namespace ekyc
