#include "success_route.h"

#include "../app/navigation/navigator.h"
#include "../app/screen_routes.h"

namespace ekyc {

void pushSuccessScreen(Navigator& navigator, const FinishResponseModel& reply) {
  navigator.pushNamed(QString::fromLatin1(route_name::kSuccess),
                      {{QStringLiteral("finishReply"), QString::fromStdString(reply.toJson().dump())}});
}

FinishResponseModel finishReplyFromArguments(const QVariantMap& arguments) {
  const std::string text = arguments.value(QStringLiteral("finishReply")).toString().toStdString();
  return FinishResponseModel::fromJson(json_fields::Json::parse(text));
}

}  // namespace ekyc
