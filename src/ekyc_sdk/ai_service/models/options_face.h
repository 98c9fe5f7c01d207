#pragma once

namespace ekyc_sdk {

// How the face detector's raw outputs are decoded. Only these values are supported: the
// decoding is the one they select.
struct OptionsFace {
  int numClasses = 1;
  int numBoxes = 896;
  int numCoords = 16;
  int keypointCoordOffset = 4;
  double scoreClippingThresh = 100.0;
  double minScoreThresh = 0.8;
  int numKeypoints = 6;
  int numValuesPerKeypoint = 2;
  int boxCoordOffset = 0;
  double xScale = 256;
  double yScale = 256;
  double wScale = 256;
  double hScale = 256;
  bool applyExponentialOnBoxSize = false;
  bool reverseOutputOrder = true;  // x-centre, y-centre, width, height; keypoints x, y
  bool sigmoidScore = true;
  bool flipVertically = false;
};

OptionsFace init_options();

// The one instance, made on first use.
const OptionsFace& options();

}  // namespace ekyc_sdk
