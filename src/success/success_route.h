#pragma once

#include "../apis/models/response/finish_response_model.h"

namespace ekyc {

class Navigator;

// Opens the success summary on top of the stack with the final confirmation's reply.
void pushSuccessScreen(Navigator& navigator, const FinishResponseModel& reply);

// The reply as the success screen receives it (argument "finishReply", JSON text).
FinishResponseModel finishReplyFromArguments(const QVariantMap& arguments);

}  // namespace ekyc
