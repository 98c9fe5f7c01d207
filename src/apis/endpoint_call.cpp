#include "endpoint_call.h"

#include "../components/toast_helper.h"
#include "api_helper.h"

namespace ekyc::endpoint {

void requireOk(const ApiReply& reply) {
  if (reply.statusCode == 200) return;
  const QString message = QString::fromUtf8(ApiHelper::kGenericError);
  ToastHelper::show(message);
  throw ApiError(ApiError::Kind::HttpStatus, message, reply.statusCode);
}

}  // namespace ekyc::endpoint
