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
// ApiError(Transport) when no whole HTTP reply arrives within the request timeout.
QCoro::Task<ApiReply> sendRequest(HttpRequest request);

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

// The time a request may take, the build's value unless set; none restores it.
std::chrono::milliseconds requestTimeout();
void setRequestTimeout(std::optional<std::chrono::milliseconds> timeout);

// Asked before any connection is made: an address it refuses fails as a transport error
// with the text it gives. None lets every address through.
using AddressGuard = std::function<std::optional<QString>(const QUrl& address)>;
void setAddressGuard(AddressGuard guard);

}  // namespace ekyc
