#pragma once

#include "ekyc_sdk/utils/inference_isolate.h"
#include "ekyc_sdk/utils/isolate_data.h"

namespace ekyc_sdk {

// The face detection worker: converts the frame, turns it upright on Android, finds the
// faces in it and in its guide-frame crop, and answers with kind 1. A frame it cannot
// judge gets an empty answer, so the screen side goes on offering frames.
class DetectIsolate : public InferenceIsolate<IsolateData> {
 public:
  using InferenceIsolate::InferenceIsolate;

  void start() { InferenceIsolate::start(&handle); }
  static DetectionReply detect(const IsolateData& data);

 private:
  static void handle(IsolateData& data);
};

// The liveness worker: scores the guide-frame crop and answers with kind 2; with no face
// in the request, or when the model gives nothing, the answer holds no scores.
class FaceLivenessIsolate : public InferenceIsolate<FaceLivenessIsolateData> {
 public:
  using InferenceIsolate::InferenceIsolate;

  void start() { InferenceIsolate::start(&handle); }
  static LivenessReply judge(const FaceLivenessIsolateData& data);

 private:
  static void handle(FaceLivenessIsolateData& data);
};

}  // namespace ekyc_sdk
