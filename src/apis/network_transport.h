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

}  // namespace ekyc
