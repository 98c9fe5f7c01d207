#include "ekyc_sdk/utils/isolate_utils.h"

#include "ekyc_sdk/utils/log.h"

#include <exception>

namespace ekyc_sdk {
namespace {

// The owner wrapped around the interpreter at `address`, kept while the address stays the
// same (the owner holds a share, so the address cannot be reused meanwhile); nothing when
// no live interpreter is there.
template <typename Owner>
Owner* ownerFor(std::optional<Owner>& owner, std::uintptr_t address) {
  if (owner) {
    const std::shared_ptr<Interpreter> current = owner->interpreter();
    if (current && current->address() == address) return &*owner;
    owner.reset();
  }
  std::shared_ptr<Interpreter> interpreter = Interpreter::fromAddress(address);
  if (!interpreter) return nullptr;
  owner.emplace(std::move(interpreter));
  return &*owner;
}

}  // namespace

DetectionReply DetectIsolate::detect(DetectionWorkspace& workspace, const IsolateData& data) {
  try {
    Detector* detector = ownerFor(workspace.detector, data.interpreterAddress);
    if (detector == nullptr) return {};
    const std::shared_ptr<RgbaImage> image = workspace.frames.acquire();
    const std::shared_ptr<RgbaImage> crop = workspace.crops.acquire();
    if (!workspace.preparer.prepare(data.cameraImage, data.sdkConfig, *image, *crop)) return {};
    DetectionReply reply;
    reply.judged = true;
    reply.faces = detector->predict(*image).value_or(std::vector<Detection>{});
    reply.inside = detector->predict(*crop).value_or(std::vector<Detection>{});
    reply.image = image;
    reply.crop = crop;
    return reply;
  } catch (const std::exception& error) {
    logLine(std::string("DetectIsolate: ") + error.what());
    return {};
  }
}

void DetectIsolate::handle(DetectionWorkspace& workspace, IsolateData& data) {
  data.responsePort.send(detect(workspace, data));
}

LivenessReply FaceLivenessIsolate::judge(LivenessWorkspace& workspace, const FaceLivenessIsolateData& data) {
  if (data.detections.empty() || !data.image) return {std::nullopt, data.image};
  try {
    FaceLiveness* faceLiveness = ownerFor(workspace.faceLiveness, data.interpreterAddress);
    if (faceLiveness == nullptr) return {std::nullopt, data.image};
    return {faceLiveness->predict(*data.image), data.image};  // the whole crop, not the face box
  } catch (const std::exception& error) {
    logLine(std::string("FaceLivenessIsolate: ") + error.what());
    return {std::nullopt, data.image};
  }
}

void FaceLivenessIsolate::handle(LivenessWorkspace& workspace, FaceLivenessIsolateData& data) {
  data.responsePort.send(judge(workspace, data));
}

}  // namespace ekyc_sdk
