#pragma once

#include "ekyc_sdk/ai_service/models/anchor.h"
#include "ekyc_sdk/ai_service/models/anchor_option.h"
#include "ekyc_sdk/ai_service/models/detection.h"
#include "ekyc_sdk/ai_service/models/options_face.h"

#include <array>
#include <span>
#include <vector>

namespace ekyc_sdk {

// The anchor grid: per group of layers with one stride, rows, then columns, then shapes.
// Empty when the strides do not match the layer count.
std::vector<Anchor> getAnchors(const AnchorOption& anchorOption);

// Sigmoid of the clipped raw scores, then the boxes of anchors that reach the threshold.
std::vector<Detection> process(const OptionsFace& options, std::span<const float> rawScores,
                               std::span<const float> rawBoxes, const std::vector<Anchor>& anchors);

std::vector<Detection> convertToDetections(std::span<const float> rawBoxes, const std::vector<Anchor>& anchors,
                                           const std::vector<double>& scores, const std::vector<int>& classes,
                                           const OptionsFace& options);

// Top, left, bottom, right, then the six keypoints as x, y; fractions of the input.
std::array<double, 16> decodeBox(std::span<const float> rawBoxes, std::size_t i, const std::vector<Anchor>& anchors);

// Hard suppression in pixel space: a box goes when its iou with a better one exceeds 0.3.
// Survivors come highest score first.
std::vector<Detection> origNms(const std::vector<Detection>& detections, double imageWidth, double imageHeight);

// Removes the detector's one spurious box (about 9 % x 9 % at the top right corner); when
// several match, only the last of them goes.
std::vector<Detection> dropFixedBox(std::vector<Detection> detections);

}  // namespace ekyc_sdk
