#include "reply_decoding.h"

namespace ekyc {

json_fields::Json parseReplyObject(const ApiReply& reply) {
  json_fields::Json json;
  try {
    json = json_fields::Json::parse(reply.body.constBegin(), reply.body.constEnd());
  } catch (const json_fields::Json::exception& e) {
    throw ApiError(
        ApiError::Kind::Decode,
        QString::fromLatin1("reply (status %1) is not JSON: ").arg(reply.statusCode) + QString::fromUtf8(e.what()),
        reply.statusCode);
  }
  if (!json.is_object()) {
    throw ApiError(ApiError::Kind::Decode,
                   QString::fromLatin1("reply (status %1) is not a JSON object").arg(reply.statusCode),
                   reply.statusCode);
  }
  return json;
}

}  // namespace ekyc
