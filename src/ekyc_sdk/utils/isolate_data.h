#pragma once

#include "ekyc_sdk/ai_service/models/detection.h"
#include "ekyc_sdk/utils/camera_frame.h"
#include "ekyc_sdk/utils/message_port.h"
#include "ekyc_sdk/utils/rgba_image.h"
#include "ekyc_sdk/utils/sdk_config.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace ekyc_sdk {

// Images cross between the threads as shared, never changed images: the same as a copy
// to either side, without copying megabytes per frame.
using SharedImage = std::shared_ptr<const RgbaImage>;

// Kind 1, from the detection worker. `judged` is false, and the rest empty, when the
// frame could not be judged (it does not convert, or the interpreter is gone): that
// answer only tells the screen side that the worker is free again.
struct DetectionReply {
  static constexpr int kind = 1;
  bool judged = false;
  std::vector<Detection> faces;   // the whole frame
  SharedImage image;              // the whole frame, upright
  std::vector<Detection> inside;  // the guide-frame crop
  SharedImage crop;
};

// Kind 2, from the liveness worker.
struct LivenessReply {
  static constexpr int kind = 2;
  std::optional<std::vector<float>> scores;
  SharedImage image;  // the judged crop
};

using IsolateReply = std::variant<DetectionReply, LivenessReply>;

inline int replyKind(const IsolateReply& reply) {
  return std::visit([](const auto& r) { return r.kind; }, reply);
}

// Requests carry copies, so a worker shares nothing with the screen thread but the
// interpreter, which only one side uses at a time.
struct IsolateData {
  CameraFrame cameraImage;
  std::uintptr_t interpreterAddress = 0;
  SendPort<IsolateReply> responsePort;
  SdkConfig sdkConfig;
};

struct FaceLivenessIsolateData {
  SharedImage image;
  std::uintptr_t interpreterAddress = 0;
  SendPort<IsolateReply> responsePort;
  std::vector<Detection> detections;
};

}  // namespace ekyc_sdk
