#pragma once

#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/ai_service/face_liveness.h"
#include "ekyc_sdk/utils/image_pool.h"
#include "ekyc_sdk/utils/image_utils.h"
#include "ekyc_sdk/utils/inference_isolate.h"
#include "ekyc_sdk/utils/isolate_data.h"

#include <cstdint>
#include <optional>

namespace ekyc_sdk {

// What the detection worker keeps between frames: the detector around the interpreter it
// was last sent (with its anchors and input processor), the sideways frame and pools for
// the images it hands over.
struct DetectionWorkspace {
  std::optional<Detector> detector;
  FramePreparer preparer;
  ImagePool frames;
  ImagePool crops;
};

// The face detection worker: converts the frame, turns it upright on Android, finds the
// faces in it and in its guide-frame crop, and answers with kind 1. A frame it cannot
// judge gets a kind 1 answer marked not judged, so the screen side goes on offering
// frames without telling its callbacks anything.
class DetectIsolate : public InferenceIsolate<IsolateData, DetectionWorkspace> {
 public:
  using InferenceIsolate::InferenceIsolate;

  void start() { InferenceIsolate::start(&handle); }
  static DetectionReply detect(DetectionWorkspace& workspace, const IsolateData& data);

 private:
  static void handle(DetectionWorkspace& workspace, IsolateData& data);
};

struct LivenessWorkspace {
  std::optional<FaceLiveness> faceLiveness;
};

// The liveness worker: scores the guide-frame crop and answers with kind 2; with no face
// in the request, or when the model gives nothing, the answer holds no scores.
class FaceLivenessIsolate : public InferenceIsolate<FaceLivenessIsolateData, LivenessWorkspace> {
 public:
  using InferenceIsolate::InferenceIsolate;

  void start() { InferenceIsolate::start(&handle); }
  static LivenessReply judge(LivenessWorkspace& workspace, const FaceLivenessIsolateData& data);

 private:
  static void handle(LivenessWorkspace& workspace, FaceLivenessIsolateData& data);
};

}  // namespace ekyc_sdk
