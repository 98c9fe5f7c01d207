#pragma once

#include "models/response/capture_back_response_model.h"
#include "models/response/capture_front_response_model.h"

#include <QCoro/QCoroTask>

namespace ekyc {

// The three step 3 uploads. Each reply is read whatever its status code (the request layer
// has already shown its toast for a status other than 200); ApiError on a transport
// failure, an unreadable file or an unreadable reply.
class StepThreeApi {
 public:
  static constexpr const char* kFrontPath = "user-api/lead-auth/private/api/pid/front";
  static constexpr const char* kBackPath = "user-api/lead-auth/private/api/pid/back";

  // `file`: the JPEG on disk; it goes out as "front.jpeg" / "back.jpeg".
  static QCoro::Task<CaptureFrontResponseModel> uploadFront(QString file);
  static QCoro::Task<CaptureBackResponseModel> uploadBack(QString file);
  // `file`: the MP4 on disk; it goes out as "liveness.mp4".
  static QCoro::Task<CaptureLivenessResponseModel> uploadLiveness(QString file);
};

}  // namespace ekyc
