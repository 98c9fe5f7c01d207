#include "curl_transfer.h"

#include <sys/ioctl.h>
#include <sys/socket.h>
#if defined(__linux__)
#include <linux/sockios.h>
#endif

#include <algorithm>

namespace ekyc {
namespace {

// Bytes written to the socket that the peer has not taken yet. A slow uplink drains this
// queue long after libcurl has handed the body over; -1 where the system cannot tell.
long long unsentBytes(curl_socket_t socket) {
  if (socket == CURL_SOCKET_BAD) return -1;
#if defined(__linux__)
  int queued = 0;
  if (::ioctl(socket, SIOCOUTQ, &queued) == 0) return queued;
#elif defined(__APPLE__)
  int queued = 0;
  socklen_t length = sizeof(queued);
  if (::getsockopt(socket, SOL_SOCKET, SO_NWRITE, &queued, &length) == 0) return queued;
#endif
  return -1;
}

bool isTlsFailure(CURLcode code) {
  switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
      return true;
    default:
      return false;
  }
}

}  // namespace

CurlTransfer::CurlTransfer(const QUrl& url, bool post, QList<QByteArray> headers, QByteArray body,
                           const TransferLimits& limits, const TransportSecurity& security)
    : _address(url.toEncoded(QUrl::RemoveFragment)),
      _headers(std::move(headers)),
      _body(std::move(body)),
      _pins(curlPinnedKeys(security.pinnedPublicKeys)),
      _caBundle(security.caBundlePath.toLocal8Bit()),
      _limits(limits) {
  _easy = curl_easy_init();
  CURL* e = _easy;
  curl_easy_setopt(e, CURLOPT_PRIVATE, static_cast<CurlTransferOwner*>(this));
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, _errorText);
  curl_easy_setopt(e, CURLOPT_URL, _address.constData());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROXY, "");  // straight to the backend, whatever the environment says
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
  // A declared length above the cap fails before the body; an undeclared one at the cap (onBody).
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxReplyBytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeaderLine);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, &CurlTransfer::onSocketMade);
  curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, this);

  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (!_caBundle.isEmpty()) {
    // Exactly the named authorities: the system's folder of them is left out too.
    curl_easy_setopt(e, CURLOPT_CAINFO, _caBundle.constData());
    curl_easy_setopt(e, CURLOPT_CAPATH, static_cast<char*>(nullptr));
  }
  if (!_pins.isEmpty()) curl_easy_setopt(e, CURLOPT_PINNEDPUBLICKEY, _pins.constData());

  for (const QByteArray& line : _headers) _headerList = curl_slist_append(_headerList, line.constData());
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, _headerList);
  if (post) {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, _body.constData());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(_body.size()));
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }

  const auto stallMs = static_cast<int>(limits.stall.count());
  _stallCheck.setInterval(std::clamp(stallMs / 4, 10, 1000));
  connect(&_stallCheck, &QTimer::timeout, this, &CurlTransfer::checkMovement);
}

CurlTransfer::~CurlTransfer() {
  if (_attached) CurlMultiDriver::forThisThread().remove(_easy);
  curl_easy_cleanup(_easy);
  curl_slist_free_all(_headerList);
}

void CurlTransfer::setConnectOnly() {
  _connectOnly = true;
  curl_easy_setopt(_easy, CURLOPT_CONNECT_ONLY, 1L);
}

void CurlTransfer::start() {
  _sinceMove.start();
  _stallCheck.start();
  const CURLMcode added = CurlMultiDriver::forThisThread().add(_easy);
  if (added != CURLM_OK) {
    finish(QString::fromUtf8(curl_multi_strerror(added)));
    return;
  }
  _attached = true;
}

size_t CurlTransfer::onBody(char* data, size_t size, size_t count, void* transfer) {
  auto* self = static_cast<CurlTransfer*>(transfer);
  const size_t bytes = size * count;
  if (static_cast<long long>(self->_received.size()) + static_cast<long long>(bytes) > self->_limits.maxReplyBytes) {
    self->_overCap = true;
    return CURL_WRITEFUNC_ERROR;
  }
  self->_received.append(data, static_cast<qsizetype>(bytes));
  return bytes;
}

size_t CurlTransfer::onHeaderLine(char* data, size_t size, size_t count, void* transfer) {
  auto* self = static_cast<CurlTransfer*>(transfer);
  const size_t bytes = size * count;
  const QByteArrayView line(data, static_cast<qsizetype>(bytes));
  // Each response (an interim 100 first) opens with its status line and ends with an empty one.
  if (line.startsWith("HTTP/")) self->_headEnded = false;
  if (line == "\r\n" || line == "\n") self->_headEnded = true;
  return bytes;
}

int CurlTransfer::onSocketMade(void* transfer, curl_socket_t socket, curlsocktype) {
  static_cast<CurlTransfer*>(transfer)->_socket = socket;
  return CURL_SOCKOPT_OK;
}

void CurlTransfer::checkMovement() {
  if (_done) return;
  curl_off_t uploaded = 0;
  curl_off_t downloaded = 0;
  long headerBytes = 0;
  curl_easy_getinfo(_easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
  curl_easy_getinfo(_easy, CURLINFO_SIZE_DOWNLOAD_T, &downloaded);
  curl_easy_getinfo(_easy, CURLINFO_HEADER_SIZE, &headerBytes);
  const long long count = uploaded + downloaded + headerBytes;
  const long long unsent = unsentBytes(_socket);

  if (count != _lastCount || unsent != _lastUnsent) {
    _lastCount = count;
    _lastUnsent = unsent;
    _sinceMove.restart();
    return;
  }
  if (_sinceMove.elapsed() >= _limits.stall.count()) {
    finish(QStringLiteral("nothing moved for %1 ms").arg(_limits.stall.count()));
  }
}

void CurlTransfer::transferDone(CURLcode result) {
  _attached = false;
  if (_done) return;
  if (result == CURLE_OK && !_headEnded && !_connectOnly) {
    finish(QStringLiteral("no whole HTTP reply arrived: its head was cut short"));
    return;
  }
  if (result == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &status);
    _reply = ApiReply{static_cast<int>(status), std::move(_received)};
    finish({});
    return;
  }
  if (_overCap || result == CURLE_FILESIZE_EXCEEDED) {
    finish(QStringLiteral("the reply body is over %1 bytes").arg(_limits.maxReplyBytes));
    return;
  }
  _tlsFailure = isTlsFailure(result);
  const QString detail = _errorText[0] ? QString::fromUtf8(_errorText) : QString::fromUtf8(curl_easy_strerror(result));
  finish(detail);
}

void CurlTransfer::finish(QString error) {
  if (_done) return;
  _done = true;
  _stallCheck.stop();
  if (_attached) {
    CurlMultiDriver::forThisThread().remove(_easy);
    _attached = false;
  }
  _received.clear();
  _received.squeeze();
  _error = std::move(error);
  // Queued, so the waiting coroutine never resumes (and frees this) inside a libcurl callback.
  QTimer::singleShot(0, this, &CurlTransfer::finished);
}

}  // namespace ekyc
