#include "network_transport.h"

#include "../app/build_config.h"
#include "../app/log.h"
#include "api_error.h"
#include "curl_transfer.h"
#include "transport_security.h"

#include <QCoro/QCoroSignal>
#include <QUrl>

#include <memory>

namespace ekyc {
namespace {

ExchangeObserver*& exchangeObserver() {
  static ExchangeObserver* observer = nullptr;
  return observer;
}

std::optional<std::chrono::milliseconds>& timeoutOverride() {
  static std::optional<std::chrono::milliseconds> slot;
  return slot;
}

AddressGuard& addressGuard() {
  static AddressGuard guard;
  return guard;
}

bool holdsLineBreak(const QString& text) {
  return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

QByteArray hostHeader(const QUrl& url) {
  QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
  if (host.contains(':')) host = '[' + host + ']';
  if (url.port() != -1) host += ':' + QByteArray::number(url.port());
  return "Host: " + host;
}

// The header lines after the request line, in the order they go out: Host, the module's
// headers, the body's length, "Connection: close". libcurl drops a header whose value is
// empty, so such a line rides on the line before it and goes out as "Name: ". The entries
// without a value take back what libcurl would add of its own.
QList<QByteArray> headerLines(const HttpRequest& request, const QUrl& url) {
  QList<QByteArray> lines{hostHeader(url)};
  for (const auto& header : request.headers) {
    // A line break in a value would start a header of its own.
    if (holdsLineBreak(header.first) || holdsLineBreak(header.second)) {
      throw ApiError(ApiError::Kind::Transport, QStringLiteral("header %1 holds a line break").arg(header.first));
    }
    const QByteArray line = header.first.toUtf8() + ": " + header.second.toUtf8();
    if (header.second.trimmed().isEmpty()) {
      lines.back() += "\r\n" + line;
    } else {
      lines << line;
    }
  }
  if (request.method == HttpRequest::Method::Post) {
    lines << "Content-Length: " + QByteArray::number(request.body.value_or(QByteArray()).size());
  }
  lines << "Connection: close" << "Accept:" << "Expect:";
  return lines;
}

TransferLimits currentLimits() {
  TransferLimits limits;
  limits.stall = requestTimeout();
  limits.connect = std::chrono::milliseconds(build_config::kConnectTimeoutMs);
  limits.total = std::chrono::milliseconds(build_config::kRequestTotalLimitMs);
  limits.maxReplyBytes = build_config::kMaxReplyBytes;
  return limits;
}

using TransferHandle = std::unique_ptr<CurlTransfer, void (*)(CurlTransfer*)>;

// The address as a request may use it; ApiError(Transport) otherwise.
QUrl usableAddress(const QString& address) {
  const QUrl url(address);
  const QString scheme = url.scheme();
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    throw ApiError(ApiError::Kind::Transport, QStringLiteral("not an http(s) address: ") + address);
  }
  // Before anything is looked up or connected, the guard included.
  if (const auto refusal = cleartextRefusal(url, transportSecurity())) {
    appLog(QStringLiteral("TRANSPORT: ") + *refusal);
    throw ApiError(ApiError::Kind::Transport, *refusal);
  }
  if (addressGuard()) {
    if (const auto refusal = addressGuard()(url)) throw ApiError(ApiError::Kind::Transport, *refusal);
  }
  return url;
}

void logTlsFailure(const CurlTransfer& transfer, const QUrl& url) {
  if (transfer.failedOnTls()) appLog(QStringLiteral("TLS: %1 (%2)").arg(transfer.error(), url.host()));
}

TransferHandle startTransfer(const HttpRequest& request) {
  const QUrl url = usableAddress(request.address);
  // Freed from the event loop: libcurl may still be inside one of its callbacks.
  TransferHandle transfer{new CurlTransfer(url, request.method == HttpRequest::Method::Post,
                                           headerLines(request, url), request.body.value_or(QByteArray()),
                                           currentLimits(), transportSecurity()),
                          [](CurlTransfer* t) { t->deleteLater(); }};
  transfer->start();
  return transfer;
}

}  // namespace

QCoro::Task<std::optional<QString>> checkServerTrust(QString address) {
  QUrl url;
  try {
    url = usableAddress(address);
  } catch (const ApiError& error) {
    co_return error.message();
  }
  if (url.scheme() != QLatin1String("https")) co_return std::nullopt;
  const TransferHandle transfer{new CurlTransfer(url, false, {}, {}, currentLimits(), transportSecurity()),
                                [](CurlTransfer* t) { t->deleteLater(); }};
  transfer->setConnectOnly();
  transfer->start();
  if (!transfer->isDone()) co_await qCoro(transfer.get(), &CurlTransfer::finished);
  if (transfer->reply()) co_return std::nullopt;
  logTlsFailure(*transfer, url);
  co_return transfer->error();
}

void setExchangeObserver(ExchangeObserver* observer) { exchangeObserver() = observer; }

std::chrono::milliseconds requestTimeout() {
  return timeoutOverride().value_or(std::chrono::milliseconds(build_config::kRequestTimeoutMs));
}

void setRequestTimeout(std::optional<std::chrono::milliseconds> timeout) { timeoutOverride() = timeout; }

void setAddressGuard(AddressGuard guard) { addressGuard() = std::move(guard); }

QCoro::Task<ApiReply> sendRequest(HttpRequest request) {
  static quint64 nextId = 0;
  const quint64 id = ++nextId;
  if (exchangeObserver()) exchangeObserver()->exchangeStarted(id, request);
  // Read again after the wait: the observer may have gone meanwhile.
  const auto finished = [id](const ApiReply* reply, const QString& error) {
    if (exchangeObserver()) exchangeObserver()->exchangeFinished(id, reply, error);
  };
  const auto transfer = [&] {
    try {
      return startTransfer(request);
    } catch (const ApiError& error) {
      finished(nullptr, error.message());
      throw;
    }
  }();
  if (!transfer->isDone()) co_await qCoro(transfer.get(), &CurlTransfer::finished);
  if (!transfer->reply()) {
    logTlsFailure(*transfer, QUrl(request.address));
    finished(nullptr, transfer->error());
    const QString prefix = transfer->failedOnTls() ? QStringLiteral("TLS: ") : QString();
    throw ApiError(ApiError::Kind::Transport, request.address + QString::fromLatin1(": ") + prefix + transfer->error());
  }
  finished(&*transfer->reply(), {});
  co_return *transfer->reply();
}

}  // namespace ekyc
