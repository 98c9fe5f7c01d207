#include "ekyc_sdk/utils/isolate_utils.h"

#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/ai_service/face_liveness.h"
#include "ekyc_sdk/utils/image_utils.h"
#include "ekyc_sdk/utils/log.h"

#include <exception>

namespace ekyc_sdk {

DetectionReply DetectIsolate::detect(const IsolateData& data) {
  const std::shared_ptr<Interpreter> interpreter = Interpreter::fromAddress(data.interpreterAddress);
  if (!interpreter) return {};
  try {
    std::optional<RgbaImage> converted = ImageUtils::convertCameraImage(data.cameraImage);
    if (!converted) return {};
    Detector detector(interpreter);
    DetectionReply reply;
    reply.image = uprightForPlatform(std::move(*converted), data.sdkConfig.cameraDescription);
    reply.faces = detector.predict(reply.image).value_or(std::vector<Detection>{});
    reply.crop = ImageUtils::cropImage(reply.image, data.sdkConfig);
    reply.inside = detector.predict(reply.crop).value_or(std::vector<Detection>{});
    return reply;
  } catch (const std::exception& error) {
    logLine(std::string("DetectIsolate: ") + error.what());
    return {};
  }
}

void DetectIsolate::handle(IsolateData& data) { data.responsePort.send(detect(data)); }

LivenessReply FaceLivenessIsolate::judge(const FaceLivenessIsolateData& data) {
  const std::shared_ptr<Interpreter> interpreter = Interpreter::fromAddress(data.interpreterAddress);
  if (data.detections.empty() || !interpreter) return {std::nullopt, data.image};
  try {
    FaceLiveness faceLiveness(interpreter);
    return {faceLiveness.predict(data.image), data.image};  // the whole crop, not the face box
  } catch (const std::exception& error) {
    logLine(std::string("FaceLivenessIsolate: ") + error.what());
    return {std::nullopt, data.image};
  }
}

void FaceLivenessIsolate::handle(FaceLivenessIsolateData& data) { data.responsePort.send(judge(data)); }

}  // namespace ekyc_sdk
