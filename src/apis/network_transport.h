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

// The time a request may take, the build's value unless set; none restores it.
std::chrono::milliseconds requestTimeout();
void setRequestTimeout(std::optional<std::chrono::milliseconds> timeout);

// Asked before any connection is made: an address it refuses fails as a transport error
// with the text it gives. None lets every address through.
using AddressGuard = std::function<std::optional<QString>(const QUrl& address)>;
void setAddressGuard(AddressGuard guard);

}  // namespace ekyc
