#pragma once

#include "api_reply.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace ekyc {

struct HttpRequest {
  enum class Method { Get, Post };
  Method method = Method::Get;
  QString address;
  ApiHeaders headers;
  std::optional<QByteArray> body;  // none: the request carries no body
};

// Sends one request and waits for the whole reply. No retry, no redirect followed. Throws
// ApiError(Transport) when no whole HTTP reply arrives: the connection or its TLS failed
// (never tried again in clear), no byte moved either way for the request timeout, the
// request outlasted the build's total limit, or the reply body went over the build's cap.
// Plain http:// to a host outside this machine is refused unless transportSecurity() allows it.
QCoro::Task<ApiReply> sendRequest(HttpRequest request);

// Connects to the host of `address` and completes TLS as a request there would (trust, host
// name, pinned keys), sending nothing. None when the server is trusted (or the address is
// plain http:// that may be used), else why not. For views that load the backend's pages.
QCoro::Task<std::optional<QString>> checkServerTrust(QString address);

// Sees every request as it starts and as it ends, for a tool that reports on a whole run
// (the flow runner). Called on the screen thread; it must not throw.
class ExchangeObserver {
 public:
  virtual ~ExchangeObserver() = default;
  virtual void exchangeStarted(quint64 id, const HttpRequest& request) = 0;
  // `reply` is null when none arrived; `error` then says why.
  virtual void exchangeFinished(quint64 id, const ApiReply* reply, const QString& error) = 0;
};
// One observer at a time; null stops watching. The observer must outlive its requests.
void setExchangeObserver(ExchangeObserver* observer);

// How long a request may go without a byte moving either way, the build's value unless
// set; none restores it.
std::chrono::milliseconds requestTimeout();
void setRequestTimeout(std::optional<std::chrono::milliseconds> timeout);

// Asked before any connection is made: an address it refuses fails as a transport error
// with the text it gives. None lets every address through.
using AddressGuard = std::function<std::optional<QString>(const QUrl& address)>;
void setAddressGuard(AddressGuard guard);

}  // namespace ekyc
