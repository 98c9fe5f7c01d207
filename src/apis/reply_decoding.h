#pragma once

#include "api_error.h"
#include "api_reply.h"
#include "models/json_fields.h"

namespace ekyc {

// The reply body as a JSON object; ApiError(Decode) when it is not valid UTF-8 JSON or not an object.
json_fields::Json parseReplyObject(const ApiReply& reply);

// The reply body read into `Record`; ApiError(Decode) when that fails.
template <class Record>
Record decodeReply(const ApiReply& reply) {
  const json_fields::Json json = parseReplyObject(reply);
  try {
    return Record::fromJson(json);
  } catch (const json_fields::JsonReadError& e) {
    throw ApiError(
        ApiError::Kind::Decode,
        QString::fromLatin1("unreadable reply (status %1): ").arg(reply.statusCode) + QString::fromUtf8(e.what()),
        reply.statusCode);
  }
}

}  // namespace ekyc
