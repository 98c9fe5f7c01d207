#include "ekyc_sdk/utils/face_judgement.h"

#include "ekyc_sdk/utils/max_index.h"

#include <cmath>

namespace ekyc_sdk {

// The shoelace formula: exact for every placement of the three points. Subtracting three
// corner triangles from the bounding box is exact only when no two points sit at opposite
// corners, which a tilted head produces.
double _triangle_area(const Landmark& a, const Landmark& b, const Landmark& c) {
  return std::fabs(a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y)) / 2;
}

double _computePercent(double areaA, double areaB) {
  const double sum = areaA + areaB;
  // Collapsed landmarks say nothing about the turn; 0/0 would reach the screen as NaN.
  if (!(sum > 0)) return 0;
  const double r = (areaA / sum - 0.5) / 0.3;
  if (r > 1) return 100;
  if (r < -1) return -100;
  return r * 100;
}

double headTurnPercent(const Detection& face, const CameraDescription& camera, Platform platform) {
  if (face.landmarks.size() < 6) return 0;
  const auto& l = face.landmarks;
  const double percent = _computePercent(_triangle_area(l[4], l[0], l[3]), _triangle_area(l[5], l[1], l[3]));
  const bool mirrored = camera.lensDirection == CameraLensDirection::back || platform == Platform::Android;
  return mirrored ? -percent : percent;
}

FaceDetectionVerdict judgeFaceDetection(const std::vector<Detection>& faces, const std::vector<Detection>& inside,
                                        const CameraDescription& camera, Platform platform) {
  if (faces.size() >= 2) return {FaceValidationClass::TWO_FACE, false, 0};
  if (!inside.empty()) return {FaceValidationClass::VALID, true, headTurnPercent(inside.front(), camera, platform)};
  return {FaceValidationClass::NO_FACE, false, 0};
}

FaceValidationClass judgeFaceLiveness(const std::vector<Detection>& faces, const std::vector<Detection>& inside,
                                      const std::optional<std::vector<float>>& scores, double smallFaceThreshold) {
  // An empty score list would read as index 0, VALID.
  if (inside.size() != 1 || !scores || scores->empty()) {
    return faces.size() >= 2 ? FaceValidationClass::TWO_FACE : FaceValidationClass::NO_FACE;
  }
  const std::size_t index = maxIndex(*scores);
  FaceValidationClass result = index < static_cast<std::size_t>(kFaceLivenessClassCount)
                                   ? static_cast<FaceValidationClass>(index)
                                   : FaceValidationClass::NO_FACE;
  const Detection& face = inside.front();
  if (face.width * face.height < smallFaceThreshold) result = FaceValidationClass::SMALL_FACE;
  return result;
}

}  // namespace ekyc_sdk
