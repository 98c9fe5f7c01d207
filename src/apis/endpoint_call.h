#pragma once

#include "api_reply.h"
#include "reply_decoding.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace ekyc::endpoint {

// An endpoint needs status 200: otherwise a plain toast and ApiError(HttpStatus) whose
// message is the generic error text.
void requireOk(const ApiReply& reply);

// Awaits a request-layer call, requires 200 and reads the body into `Record`.
template <class Record>
QCoro::Task<Record> readOk(QCoro::Task<ApiReply> call) {
  const ApiReply reply = co_await std::move(call);
  requireOk(reply);
  co_return decodeReply<Record>(reply);
}

// Awaits an upload and reads the body into `Record` whatever the status.
template <class Record>
QCoro::Task<Record> readAny(QCoro::Task<ApiReply> call) {
  const ApiReply reply = co_await std::move(call);
  co_return decodeReply<Record>(reply);
}

// A request record as compact JSON text, keys in the record's order.
template <class Request>
std::optional<QString> jsonBody(const Request& request) {
  return QString::fromStdString(request.toJson().dump());
}

}  // namespace ekyc::endpoint
