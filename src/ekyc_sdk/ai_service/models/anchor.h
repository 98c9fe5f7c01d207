#pragma once

namespace ekyc_sdk {

// One anchor box, in fractions of the detector's 256 x 256 input.
struct Anchor {
  double xCenter = 0;
  double yCenter = 0;
  double h = 0;
  double w = 0;

  bool operator==(const Anchor&) const = default;
};

}  // namespace ekyc_sdk
