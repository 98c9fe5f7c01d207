#pragma once

#include "ekyc_sdk/ai_service/models/detection.h"
#include "ekyc_sdk/utils/camera_frame.h"
#include "ekyc_sdk/utils/message_port.h"
#include "ekyc_sdk/utils/rgba_image.h"
#include "ekyc_sdk/utils/sdk_config.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace ekyc_sdk {

// Kind 1, from the detection worker. Empty throughout when the frame could not be judged.
struct DetectionReply {
  static constexpr int kind = 1;
  std::vector<Detection> faces;   // the whole frame
  RgbaImage image;                // the whole frame, upright
  std::vector<Detection> inside;  // the guide-frame crop
  RgbaImage crop;
};

// Kind 2, from the liveness worker.
struct LivenessReply {
  static constexpr int kind = 2;
  std::optional<std::vector<float>> scores;
  RgbaImage image;  // the judged crop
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
  RgbaImage image;
  std::uintptr_t interpreterAddress = 0;
  SendPort<IsolateReply> responsePort;
  std::vector<Detection> detections;
};

}  // namespace ekyc_sdk
