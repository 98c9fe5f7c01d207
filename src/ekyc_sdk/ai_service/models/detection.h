#pragma once

#include <vector>

namespace ekyc_sdk {

// A keypoint in fractions of the judged image's width and height, origin top left.
struct Landmark {
  double x = 0;
  double y = 0;

  bool operator==(const Landmark&) const = default;
};

// One face. Coordinates are fractions of the judged image and may reach past its edge.
// Landmarks in model order: 0 and 1 the eyes, 2 the nose tip, 3 the mouth, 4 and 5 the
// ear regions (4 beside 0, 5 beside 1).
struct Detection {
  double score = 0;
  double xMin = 0;
  double yMin = 0;
  double width = 0;
  double height = 0;
  std::vector<Landmark> landmarks;

  bool operator==(const Detection&) const = default;
};

}  // namespace ekyc_sdk
