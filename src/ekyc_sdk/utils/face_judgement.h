#pragma once

#include "ekyc_sdk/ai_service/models/detection.h"
#include "ekyc_sdk/utils/camera_description.h"
#include "ekyc_sdk/utils/face_validation_class.h"
#include "ekyc_sdk/utils/platform.h"

#include <optional>
#include <vector>

namespace ekyc_sdk {

// The face validator's verdicts, free of threads and callbacks.

double _triangle_area(const Landmark& a, const Landmark& b, const Landmark& c);

// -100 (turned fully one way) to 100 from the areas of the two eye-ear-mouth triangles.
double _computePercent(double areaA, double areaB);

// The head turn of a face as the screen reads it: negated on the back camera or Android.
double headTurnPercent(const Detection& face, const CameraDescription& camera, Platform platform);

struct FaceDetectionVerdict {
  FaceValidationClass result = FaceValidationClass::NO_FACE;
  bool isValid = false;
  double percent = 0;
};

// All faces of the frame and those inside the guide frame.
FaceDetectionVerdict judgeFaceDetection(const std::vector<Detection>& faces, const std::vector<Detection>& inside,
                                        const CameraDescription& camera, Platform platform);

// Liveness scores (or nothing) of the guide-frame crop that holds `inside`.
FaceValidationClass judgeFaceLiveness(const std::vector<Detection>& faces, const std::vector<Detection>& inside,
                                      const std::optional<std::vector<float>>& scores, double smallFaceThreshold);

}  // namespace ekyc_sdk
