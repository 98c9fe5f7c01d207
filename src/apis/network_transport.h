#pragma once

#include "api_reply.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace ekyc {

struct HttpRequest {
  enum class Method { Get, Post };
  Method method = Method::Get;
  QString address;
  ApiHeaders headers;
  std::optional<QByteArray> body;  // none: the request carries no body
};

// Sends one request and waits for the whole reply. No time limit, no retry, no redirect
// followed. Throws ApiError(Transport) when no whole HTTP reply arrives.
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

}  // namespace ekyc
