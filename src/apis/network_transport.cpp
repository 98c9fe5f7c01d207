#include "network_transport.h"

#include "../app/build_config.h"
#include "api_error.h"
#include "http_exchange.h"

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

// Request line and headers. The target is the address's path and query as written, so a
// path beginning with "/" goes out with its "//".
QByteArray requestHead(const HttpRequest& request, const QUrl& url) {
  QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
  if (target.isEmpty()) target = "/";
  QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
  if (host.contains(':')) host = '[' + host + ']';
  if (url.port() != -1) host += ':' + QByteArray::number(url.port());

  QByteArray head = (request.method == HttpRequest::Method::Get ? "GET " : "POST ") + target + " HTTP/1.1\r\n";
  head += "Host: " + host + "\r\n";
  for (const auto& header : request.headers) {
    // A line break in a value would start a header of its own.
    if (holdsLineBreak(header.first) || holdsLineBreak(header.second)) {
      throw ApiError(ApiError::Kind::Transport, QStringLiteral("header %1 holds a line break").arg(header.first));
    }
    head += header.first.toUtf8() + ": " + header.second.toUtf8() + "\r\n";
  }
  if (request.method == HttpRequest::Method::Post) {
    head += "Content-Length: " + QByteArray::number(request.body.value_or(QByteArray()).size()) + "\r\n";
  }
  head += "Connection: close\r\n\r\n";
  return head;
}

std::unique_ptr<HttpExchange, void (*)(HttpExchange*)> startExchange(const HttpRequest& request) {
  const QUrl url(request.address);
  const QString scheme = url.scheme();
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    throw ApiError(ApiError::Kind::Transport, QStringLiteral("not an http(s) address: ") + request.address);
  }
  if (addressGuard()) {
    if (const auto refusal = addressGuard()(url)) throw ApiError(ApiError::Kind::Transport, *refusal);
  }
  // Freed from the event loop: its socket may still be delivering a signal.
  const auto timeout = static_cast<int>(requestTimeout().count());
  return {new HttpExchange(url, requestHead(request, url), request.body.value_or(QByteArray()), timeout),
          [](HttpExchange* exchange) { exchange->deleteLater(); }};
}

}  // namespace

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
  const auto exchange = [&] {
    try {
      return startExchange(request);
    } catch (const ApiError& error) {
      finished(nullptr, error.message());
      throw;
    }
  }();
  if (!exchange->isDone()) co_await qCoro(exchange.get(), &HttpExchange::finished);
  if (!exchange->reply()) {
    finished(nullptr, exchange->error());
    throw ApiError(ApiError::Kind::Transport, request.address + QString::fromLatin1(": ") + exchange->error());
  }
  finished(&*exchange->reply(), {});
  co_return *exchange->reply();
}

}  // namespace ekyc
