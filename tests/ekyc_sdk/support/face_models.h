#pragma once

// Stand-in face detectors with known outputs: each listed anchor gets a chosen box, and a
// score that may depend on the image's mean colour, so a whole frame and its guide-frame
// crop can show different faces. Every other anchor scores far below the threshold.

#include "ekyc_sdk/ai_service/models/detection.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ekyc_sdk::testing {

struct AnchorFace {
  int anchor = 0;
  Detection face;  // box and landmarks in fractions of the judged image
  float score = 10;
  // Added to the raw score, times the mean R, G, B of the image mapped to -1..1.
  std::array<float, 3> scoreColourWeights{};
};

std::vector<std::uint8_t> meanColourDetector(const std::vector<AnchorFace>& faces);

// Six landmarks of a frontal face inside the box.
std::vector<Landmark> frontalLandmarks(double xMin, double yMin, double width, double height);

// The raw regressor row that decodes to `face` at `anchor`.
std::array<float, 16> rawBoxFor(int anchor, const Detection& face);

}  // namespace ekyc_sdk::testing
