#pragma once

// Stand-ins, with random weights, for the three shipped models' architectures: the face
// detector (BlazeFace-style, 896 anchors) and MobileNetV2-style classifiers. Used where
// the real files are not at hand: speed figures and full-network agreement checks.

#include <cstdint>
#include <vector>

namespace ekyc_sdk::testing {

// Input [1, size, size, 3]; outputs [1, 896, 16] box regressors and [1, 896, 1] scores at
// size 256 (anchor count scales with size / 256 squared).
std::vector<std::uint8_t> blazeFaceLikeDetector(int size = 256);

// Input [1, size, size, 3]; output [1, classes] softmax scores.
std::vector<std::uint8_t> mobileNetV2LikeClassifier(int size, float widthMultiplier, int classes);

}  // namespace ekyc_sdk::testing
